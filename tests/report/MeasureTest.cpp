// The report's measure of a description against the plain way of laying it out: a fresh
// QTextDocument on a 600 dpi device with the base font as its default, the description read into
// it as a view reads it, then the paragraphs' indents scaled to the device. The height and every
// line bottom must be exactly the same.
#include <gtest/gtest.h>

#include <QAbstractTextDocumentLayout>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextLayout>
#include <algorithm>
#include <string>
#include <vector>

#include "ReportFixture.h"
#include "report/RichTextLayout.h"
#include "richtext/DocumentReader.h"

namespace {

constexpr double kDpi = 600;
// About 23.62 dots to the millimetre; layout sizes are in dots and are divided by this for the
// result.
constexpr double kDotsPerMm = kDpi / 25.4;

// Line bottoms are measured from the top of the document and sorted upwards, across paragraphs and
// table cells.
struct Measure {
    double heightMm = 0;
    std::vector<double> lineBottomsMm;
};

// Sets up the device, the margin, the font and the width before the text is read, so that the text
// is laid out under them, then scales the indents and finally collects the sizes.
Measure PlainLayout(const std::string& bytes, const QFont& baseFont, double widthMm) {
    QImage device(1, 1, QImage::Format_RGB32);
    // The image is there for its resolution alone. It takes whole dots per metre: 600 / 0.0254 is
    // 23622.05, which becomes 23622.
    device.setDotsPerMeterX(static_cast<int>(kDpi / 0.0254 + 0.5));
    device.setDotsPerMeterY(static_cast<int>(kDpi / 0.0254 + 0.5));
    QTextDocument doc;
    doc.documentLayout()->setPaintDevice(&device);
    // A document has a margin of its own by default, which would add to the height and narrow the
    // lines.
    doc.setDocumentMargin(0);
    doc.setDefaultFont(baseFont);
    doc.setUndoRedoEnabled(false);
    doc.setUseDesignMetrics(true);
    doc.setTextWidth(widthMm * kDotsPerMm);
    richtext::ReadDescription(doc, bytes);
    for (QTextBlock block = doc.begin(); block.isValid(); block = block.next()) {
        QTextBlockFormat format = block.blockFormat();
        // Indents are taken as pixels at 96 dpi, so the factor is 600 / 96 = 6.25 and a margin of
        // 48 becomes 300 dots.
        constexpr double kScale = kDpi / 96;
        format.setLeftMargin(format.leftMargin() * kScale);
        format.setRightMargin(format.rightMargin() * kScale);
        format.setTextIndent(format.textIndent() * kScale);
        // This replaces the whole paragraph format, hence the start from a copy of the present
        // one: alignment and spacing would be lost otherwise. The number of blocks does not
        // change, so the loop can go on.
        QTextCursor(block).setBlockFormat(format);
    }
    Measure measure{doc.size().height() / kDotsPerMm, {}};
    for (QTextBlock block = doc.begin(); block.isValid(); block = block.next()) {
        const QTextLayout* layout = block.layout();
        for (int i = 0; i < layout->lineCount(); ++i) {
            const QTextLine line = layout->lineAt(i);
            // A line's position counts from its paragraph and the paragraph's from the document,
            // so both are needed.
            measure.lineBottomsMm.push_back((layout->position().y() + line.y() + line.height()) /
                                            kDotsPerMm);
        }
    }
    // Cells of a table row lie side by side, so a later block can end higher up than an earlier
    // one.
    std::sort(measure.lineBottomsMm.begin(), measure.lineBottomsMm.end());
    return measure;
}

// Words 0, 7, 14 and so on are bold with accented letters as \' escapes, so lines mix formats. The
// last word is followed by a blank too.
std::string Words(int count) {
    std::string text;
    for (int i = 0; i < count; ++i) text += i % 7 == 0 ? "{\\b tu\\'e8n\\'e9} " : "slovo ";
    return text;
}

struct Case {
    const char* name;
    std::string bytes;
};

std::vector<Case> Descriptions() {
    // Opens the RTF group without closing it, so a text built on it has to end with its own brace.
    // Fonts 0 to 2 and colour 1 are what the cases refer to.
    const std::string head =
        "{\\rtf1\\ansi\\ansicpg1250\\deff0{\\fonttbl{\\f0\\fswiss Arial;}{\\f1\\froman Times New "
        "Roman;}{\\f2\\fmodern Courier New;}}{\\colortbl ;\\red255\\green0\\blue0;}";
    std::vector<Case> cases = {
        {"empty", ""},
        {"empty RTF", "{\\rtf1\\ansi }"},
        {"plain text", "Jedna dva\r\ntri \xe8ty\xf8i\r\n\r\npet"},
        {"formats", head + "a {\\b tu\\'e8n\\'e9} {\\i k} {\\ul p} {\\strike s} {\\cf1 barva} "
                           "\\f1\\fs32 velk\\'e9 \\f2\\fs14 mal\\'e9\\par}"},
        {"raised and lowered",
         head + "x{\\up6 nahoru} y{\\dn4 dolu} {\\super 2} {\\sub i} {\\caps v} {\\scaps m}\\par}"},
        {"indents", head + "\\li720\\ri360 " + Words(60) + "\\par\\pard\\fi-360\\li720 1.\\tab " +
                        Words(40) + "\\par\\pard\\fi567 " + Words(40) + "\\par}"},
        {"spacing and alignment", head + "\\sb240\\sa120 " + Words(30) + "\\par\\pard\\qc " +
                                      Words(30) + "\\par\\pard\\qr " + Words(20) +
                                      "\\par\\pard\\qj " + Words(50) + "\\par}"},
        {"tabs and line breaks", head + "a\\tab b\\tab\\tab c\\line d\\line\\line e\\par}"},
        {"list", head +
                     "{\\*\\pn\\pnlvlbody\\pndec\\pnstart1{\\pntxta .}}\\fi-360\\li360 "
                     "{\\pntext 1.\\tab}prvn\\'ed\\par{\\pntext 2.\\tab}" +
                     Words(30) + "\\par}"},
        {"table", head + "\\trowd\\cellx2000\\cellx6000\\intbl A\\cell " + Words(20) +
                      "\\cell\\row\\pard za tabulkou\\par}"},
        {"empty paragraphs", head + "\\par\\par\\par konec\\par\\par}"},
        {"a word longer than the line", head + std::string(3000, 'w') + " " + Words(10) + "\\par}"},
        {"huge", head +
                     [] {
                         std::string text;
                         // Paragraphs 0, 3, 6 and so on end by setting a left indent; no \pard
                         // follows, so it stays for the rest of the text.
                         for (int p = 0; p < 400; ++p)
                             text += Words(25) + (p % 3 ? "\\par " : "\\par\\li360 ");
                         return text;
                     }() +
                     "}"},
        {"too deep for the reader", std::string(1200, '{').insert(1, "\\rtf1 ")},
        {"bench-like", Rtf({QStringLiteral("Záznam s několika odstavci a slovy."),
                            QStringLiteral("Druhý odstavec ").repeated(12), QString()})},
    };
    const QDir samples(QStringLiteral(ZB_RICHTEXT_SAMPLES));
    // The reader's samples: other programs' RTF, code pages, lists, fields, notes.
    for (const QDir& dir : {samples, QDir(samples.filePath(QStringLiteral("foreign")))}) {
        // A listing does not go into subfolders, so "foreign" is in the outer loop as a folder of
        // its own.
        for (const QString& name : dir.entryList(QDir::Files)) {
            QFile file(dir.filePath(name));
            EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << name.toStdString();
            const QByteArray bytes = file.readAll();
            cases.push_back({"sample", std::string(bytes.constData(), bytes.size())});
        }
    }
    return cases;
}

TEST(RichTextMeasureTest, MeasuresExactlyAsAPlainDocumentLayout) {
    const std::vector<Case> cases = Descriptions();
    // Fifteen cases are written out above, so at least six samples must have been found. With a
    // wrong folder the listing would be empty and the test would otherwise pass without them.
    ASSERT_GT(cases.size(), 20u);
    // Lives across all the loops, so that a format, width or font left over from one text would
    // show as a difference in the next.
    QTextDocument reused;
    for (const QFont& font :
         {QFont(QStringLiteral("Arial"), 10), QFont(QStringLiteral("Times"), 14)}) {
        // The narrow width breaks the same texts into many more lines.
        for (double widthMm : {178.06, 40.0}) {
            for (const Case& c : cases) {
                // Samples share one name, so the first 60 bytes help to tell which of them failed.
                SCOPED_TRACE(std::string(c.name) + " (" + c.bytes.substr(0, 60) + ") at " +
                             std::to_string(widthMm) + " mm in " + font.family().toStdString());
                const Measure plain = PlainLayout(c.bytes, font, widthMm);
                const report::RichTextLayout text(c.bytes, font, widthMm);
                // The doubles are compared without tolerance, so even a different order of
                // rounding in the measure would fail here.
                EXPECT_EQ(text.HeightMm(), plain.heightMm);
                EXPECT_EQ(text.LineBottomsMm(), plain.lineBottomsMm);
                // As the measuring threads do: one document for all texts, fonts and widths.
                const report::RichTextLayout again(reused, c.bytes, font, widthMm);
                EXPECT_EQ(again.HeightMm(), plain.heightMm);
                EXPECT_EQ(again.LineBottomsMm(), plain.lineBottomsMm);
            }
        }
    }
}

}  // namespace
