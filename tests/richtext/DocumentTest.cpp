/*
 * Checks the way from stored bytes to a QTextDocument and back. Reader tests load RTF or plain
 * bytes and compare text, fonts, colours and paragraph formats with expected values, or the text
 * with what the plain-text extractor gives. Writer tests save a document, read the result into a
 * fresh one and compare the two, so they lean on the reader being right. FontAt and FormatAt do
 * the looking up for both halves, and the RTF constants with one letter per case serve both as
 * well. Fonts and layout need the application object that main creates before the tests run.
 */
#include <gtest/gtest.h>

#include <QColor>
#include <QFontMetricsF>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextLayout>
#include <algorithm>
#include <fstream>
#include <limits>
#include <map>
#include <random>
#include <sstream>

#include "richtext/DocumentFormats.h"
#include "richtext/DocumentReader.h"
#include "richtext/DocumentWriter.h"
#include "richtext/PlainText.h"
#include "richtext/QtString.h"

namespace {

using richtext::ContentKind;

// Binary mode keeps line ends and bytes from 0x80 up as they are in the file. A missing sample is
// recorded as a failure but does not stop the test, which goes on with an empty string: ASSERT
// cannot be used in a function that returns a value.
std::string ReadSample(const std::string& name) {
    std::ifstream in(std::string(ZB_RICHTEXT_SAMPLES) + "/" + name, std::ios::binary);
    EXPECT_TRUE(in) << "missing sample " << name;
    std::ostringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

// The expected side of many comparisons: this text is made from the bytes alone, without a
// QTextDocument.
QString PlainTextOf(std::string_view bytes) {
    return richtext::ToQString(richtext::PlainTextUtf16(bytes));
}

// The effective format of the character at `position`.
QTextCharFormat FormatAt(const QTextDocument& document, int position) {
    // QTextCursor::charFormat describes the character before the cursor, hence the + 1: for
    // character 0 the cursor stands at 1. The cursor takes a non-const document, but nothing is
    // changed through it.
    QTextCursor cursor(const_cast<QTextDocument*>(&document));
    cursor.setPosition(position + 1);
    return cursor.charFormat();
}

// Resolving fills what the run leaves unset from the document's default font. A run without a size
// therefore reports the default size, and tests that compare fonts need documents with the same
// default font.
QFont FontAt(const QTextDocument& document, int position) {
    return FormatAt(document, position).font().resolve(document.defaultFont());
}

// The caller owns the document. Its default font is the one text without a font or size is shown
// in, so size and family checks start here rather than from a bare QTextDocument.
QTextDocument* NewDocument() {
    auto* document = new QTextDocument;
    document->setDefaultFont(richtext::DescriptionFont());
    return document;
}

// The name becomes the last part of the test's name, so it must be unique in the list and hold
// letters, digits or underscores only.
struct ViewCase {
    const char* name;
    std::string bytes;  // "sample:<file>" for a sample file
};

// Names the row in test output.
void PrintTo(const ViewCase& c, std::ostream* os) {
    *os << c.name;
}

// Capitals: each letter from b on is stored in lower case and shown as its row in
// ReadsCapitalsAndSmallCapitals says. \caps wins where \scaps is on too.
constexpr const char* kCapitalsRtf =
    "{\\rtf1 a{\\caps b}c{\\scaps d}e\\caps f\\caps0 g\\scaps h\\plain i{\\caps\\scaps j}"
    "{\\scaps\\caps0 k}{\\caps\\scaps\\caps0 l}m\\par}";

// Backgrounds: \highlight and \cb name an entry of the colour table (0: none); a highlight shows
// over a \cb background.
constexpr const char* kBackgroundRtf =
    "{\\rtf1{\\colortbl;\\red255\\green255\\blue0;\\red0\\green255\\blue255;}"
    "a{\\highlight1 b}c{\\cb2 d}e{\\cb2\\highlight1 f}{\\cb2\\highlight1\\highlight0 g}"
    "{\\highlight9 h}{\\cb1\\plain i}\\highlight2 j\\cb1\\highlight0 k\\cb0 l\\par}";

class ViewText : public testing::TestWithParam<ViewCase> {};

// Search positions come from the extractor and select text in the view: the two must agree.
TEST_P(ViewText, EqualsTheExtractorsText) {
    // The prefix "sample:" is 7 characters long, so "sample:richedit.rtf" opens richedit.rtf. The
    // file is read when the test runs, not when the list is built, so a missing sample fails its
    // own row.
    const std::string& param = GetParam().bytes;
    const std::string bytes = param.starts_with("sample:") ? ReadSample(param.substr(7)) : param;
    QTextDocument document;
    richtext::ReadDescription(document, bytes);
    // toPlainText gives '\n' for paragraph and line separators and a plain space for a no-break
    // space, one character for one. Positions are thus the same as in the document, and the
    // extractor has to make the same replacements.
    EXPECT_EQ(document.toPlainText(), PlainTextOf(bytes));
}

// Besides whole samples the rows hold small inputs for the edges: no bytes at all, RTF without
// text, paragraph marks alone, groups that never close, and break characters that arrive as data.
// In that last row 8233 and 8232 are U+2029 and U+2028, the characters Qt itself uses for
// paragraph and line ends. A new reader feature that adds or hides text needs a row here, as both
// sides must change together.
INSTANTIATE_TEST_SUITE_P(
    Samples, ViewText,
    testing::Values(
        ViewCase{"RichEdit", "sample:richedit.rtf"}, ViewCase{"Unicode", "sample:unicode.rtf"},
        ViewCase{"Destinations", "sample:destinations.rtf"},
        ViewCase{"CodePages", "sample:codepages.rtf"}, ViewCase{"Special", "sample:special.rtf"},
        ViewCase{"PlainText", "sample:plain-cp1250.txt"},
        ViewCase{"Truncated", "sample:truncated.rtf"},
        ViewCase{"EmptyLastParagraph", "sample:empty-last-paragraph.rtf"},
        ViewCase{"TextAfterEnd", "sample:text-after-end.rtf"}, ViewCase{"Empty", ""},
        ViewCase{"Capitals", kCapitalsRtf},
        ViewCase{"TextVersions",
                 "{\\rtf1 a{\\upr{\\b x\\par}{\\*\\ud{\\b\\u269?\\par}}}{\\upr{y}\\ud\\v z}b}"},
        ViewCase{"EmptyRtf", "{\\rtf1}"}, ViewCase{"OnlyParagraphMarks", "{\\rtf1\\par\\par\\par}"},
        ViewCase{"BreakCharactersInText", "{\\rtf1 a\\'0d\\'0ab\\u8233?c\\u8232?d\\'a0e\\u65020?}"},
        ViewCase{"PlainLineEnds", "a\r\n\r\nb\rc\n"},
        ViewCase{"TooDeep", std::string("{\\rtf1") + std::string(2000, '{')},
        ViewCase{"Fields", "sample:fields.rtf"}, ViewCase{"Footnotes", "sample:footnotes.rtf"},
        ViewCase{"ListTable", "sample:list-table.rtf"},
        ViewCase{"OldStyleNumbering", "sample:pn-numbering.rtf"},
        ViewCase{"DoubleByte", "sample:outlook-dbcs.rtf"}, ViewCase{"Mac", "sample:mac.rtf"},
        ViewCase{"LibreOffice", "sample:foreign/libreoffice-7.4.rtf"},
        ViewCase{"AbiWordHtml", "sample:foreign/abiword-3.0-html.rtf"},
        ViewCase{"AbiWordDocx", "sample:foreign/abiword-3.0-docx.rtf"},
        ViewCase{"Pandoc", "sample:foreign/pandoc-2.17.rtf"},
        ViewCase{"Latex2rtf", "sample:foreign/latex2rtf-2.3.18.rtf"},
        ViewCase{
            "HiddenListText",
            "{\\rtf1{\\*\\listtable{\\list{\\listlevel{\\leveltext\\'02\\'00.;}}\\listid1}}"
            "{\\*\\listoverridetable{\\listoverride\\listid1\\ls1}}\\ls1{\\listtext\\v 9.}\\par"
            "{\\listtext 7.\\tab}\\par\\pard\\'82\\ansicpg932\\'82}"}),
    [](const testing::TestParamInfo<ViewCase>& info) { return info.param.name; });

// Each run is found by a piece of its text, so the checks do not depend on counted positions. The
// kind and the number of paragraphs are asserted first, since the later lookups mean nothing
// without them.
TEST(DocumentReader, GivesTheFormatsOfTheRuns) {
    std::unique_ptr<QTextDocument> document(NewDocument());
    ASSERT_EQ(richtext::ReadDescription(*document, ReadSample("richedit.rtf")), ContentKind::Rtf);
    ASSERT_EQ(document->blockCount(), 3);
    const QString text = document->toPlainText();

    const QFont first = FontAt(*document, 0);
    EXPECT_EQ(first.family(), "MS Sans Serif");
    EXPECT_EQ(first.pointSizeF(), 8.0);
    EXPECT_FALSE(first.bold());
    EXPECT_TRUE(FontAt(*document, text.indexOf("tu")).bold());

    const int second = text.indexOf("druh");
    EXPECT_EQ(FontAt(*document, second).family(), "Arial");
    EXPECT_EQ(FontAt(*document, second).pointSizeF(), 10.0);
    EXPECT_EQ(FormatAt(*document, second).foreground().color(), QColor(255, 0, 0));
    // Asks whether a colour is set at all. An unset brush also reports black, so comparing colours
    // could not tell text that follows the view's colour from text made black.
    EXPECT_FALSE(
        FormatAt(*document, text.indexOf("rně")).hasProperty(QTextFormat::ForegroundBrush));
    // The mask drops the vertical bits of the alignment. A paragraph with no alignment set reads
    // as AlignLeft, so the check on the last paragraph accepts both forms.
    EXPECT_EQ(document->findBlockByNumber(1).blockFormat().alignment() & Qt::AlignHorizontal_Mask,
              Qt::AlignHCenter);
    EXPECT_EQ(document->findBlockByNumber(2).blockFormat().alignment() & Qt::AlignHorizontal_Mask,
              Qt::AlignLeft);

    EXPECT_TRUE(FontAt(*document, text.indexOf("rně")).italic());
    EXPECT_TRUE(FontAt(*document, text.indexOf("koň")).underline());
    // The search string begins with the space, so this looks at the character just before the
    // underlined word: the underline must not start one character early.
    EXPECT_FALSE(FontAt(*document, text.indexOf(" koň")).underline());
}

// Text with no size takes the control's font; \plain restores RTF's own default, 12 points, as
// other word processors assume when they write 12-point text without a size.
TEST(DocumentReader, PlainRestoresTwelvePointsWhereNoSizeMeansTheControlsFont) {
    std::unique_ptr<QTextDocument> document(NewDocument());
    ASSERT_EQ(richtext::ReadDescription(*document,
                                        "{\\rtf1\\ansi{\\fonttbl{\\f0 Arial;}}"
                                        "a\\plain b\\fs16 c\\plain\\b d}"),
              ContentKind::Rtf);
    const QString text = document->toPlainText();
    ASSERT_EQ(text, QStringLiteral("abcd"));
    // One size for each letter: a has none and takes the 8 points of the default font; b follows
    // \plain; c has \fs16, 16 half-points or 8 points; d follows a second \plain, which must undo
    // \fs16, while the \b after it still applies.
    const double sizes[] = {8.0, 12.0, 8.0, 12.0};
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(FontAt(*document, i).pointSizeF(), sizes[i]) << "at " << text[i].toLatin1();
    EXPECT_TRUE(FontAt(*document, 3).bold());
}

// Names in the font table are bytes in a code page too, just like the text. Decoding the text
// correctly is not enough: a name read in the wrong code page would give a family that no
// installed font matches. Each check finds a character of one script and asks for the family of
// its run.
TEST(DocumentReader, FontNamesAndTextInDoubleByteCodePages) {
    std::unique_ptr<QTextDocument> document(NewDocument());
    richtext::ReadDescription(*document, ReadSample("outlook-dbcs.rtf"));
    const QString text = document->toPlainText();
    EXPECT_EQ(FontAt(*document, text.indexOf("Caf")).family(), "Arial");
    EXPECT_EQ(FontAt(*document, text.indexOf(u'日')).family(),
              QString::fromUtf8("ＭＳ Ｐゴシック"));
    EXPECT_EQ(FontAt(*document, text.indexOf(u'中')).family(), QString::fromUtf8("宋体"));
}

TEST(DocumentReader, LoadingLeavesNothingToUndoAndKeepsTheDefaultFont) {
    std::unique_ptr<QTextDocument> document(NewDocument());
    QTextCursor(document.get()).insertText("typed");
    // Proves that there was something to undo; without it the check after loading would pass on a
    // document that never had a history.
    ASSERT_TRUE(document->isUndoAvailable());
    richtext::ReadDescription(*document, "{\\rtf1 loaded}");
    EXPECT_FALSE(document->isUndoAvailable());
    // The history must be emptied, not switched off: the user's next edits still have to be
    // undoable.
    EXPECT_TRUE(document->isUndoRedoEnabled());
    EXPECT_EQ(document->defaultFont().family(), "MS Sans Serif");
    EXPECT_EQ(document->toPlainText(), "loaded");
}

TEST(DocumentReader, FallsBackToPlainText) {
    QTextDocument document;
    // The bytes do not begin with {\rtf, so the later "{\rtf" is ordinary text. 0xED and 0xE8 are
    // í and č in Windows-1250, and the CR LF pair makes one paragraph break, which gives two
    // blocks.
    EXPECT_EQ(richtext::ReadDescription(document, "Kl\xed\xe8\r\n{\\rtf"), ContentKind::PlainText);
    EXPECT_EQ(document.toPlainText(), "Klíč\n{\\rtf");
    EXPECT_EQ(document.blockCount(), 2);

    // Starts like RTF but opens 5000 groups that never close. ReadDescription then shows the raw
    // bytes as text.
    const std::string deep = "{\\rtf1 " + std::string(5000, '{') + "x";
    EXPECT_EQ(richtext::ReadDescription(document, deep), ContentKind::PlainText);
    EXPECT_EQ(document.toPlainText(), QString::fromLatin1(deep));
    // The direct reader reports the same input by an exception instead. The document still held
    // the text of the call before, so finding it empty shows that a failed read leaves neither old
    // nor partial content.
    EXPECT_THROW(richtext::ReadRtfInto(document, deep), richtext::RtfError);
    EXPECT_TRUE(document.isEmpty());
}

// Text that starts with U+FFFE or U+FEFF keeps it, character for character: a conversion that
// reads it as a byte-order mark swaps or drops it (a fuzz finding).
TEST(DocumentReader, ALeadingByteOrderMarkIsAnOrdinaryCharacter) {
    const struct {
        const char* rtf;
        std::u16string text;
    } cases[] = {
        {"{\\rtf1 \\u-2?\\'ce$ y}", u"\uFFFE\u00CE$ y"},
        {"{\\rtf1 \\u-257?ab}", u"\uFEFFab"},
    };
    for (const auto& c : cases) {
        QTextDocument document;
        ASSERT_EQ(richtext::ReadDescription(document, c.rtf), ContentKind::Rtf) << c.rtf;
        EXPECT_EQ(document.toPlainText(), richtext::ToQString(c.text)) << c.rtf;
        EXPECT_EQ(document.toPlainText(), PlainTextOf(c.rtf)) << c.rtf;
    }
}

// Runs that cycle through more formats than the reader keeps built, twice: each run still gets
// its own.
TEST(DocumentReader, RunsCyclingThroughManyFormatsKeepTheirOwn) {
    // Must stay larger than the number of formats the reader keeps built, or the second round
    // would never meet one that had been dropped. It must also stay below 13, because i * 20 is
    // used as a red value and may not pass 255.
    constexpr int kColours = 11;
    std::string rtf = "{\\rtf1{\\colortbl ;";
    // The lone ';' before these entries is entry 0, the automatic colour, so \cfN picks the colour
    // with red N * 20: \cf3 is red 60.
    for (int i = 1; i <= kColours; ++i)
        rtf += "\\red" + std::to_string(i * 20) + "\\green0\\blue0;";
    rtf += "}";
    // The first run comes out as {\cf1\b r0c1}: the text names its round and colour, and odd
    // colours are bold, so neighbouring runs differ in two properties. The group's end restores
    // the format outside it.
    for (int round = 0; round < 2; ++round)
        for (int i = 1; i <= kColours; ++i)
            rtf += "{\\cf" + std::to_string(i) + (i % 2 ? "\\b" : "") + " r" +
                   std::to_string(round) + "c" + std::to_string(i) + "}";
    rtf += "}";
    QTextDocument document;
    ASSERT_EQ(richtext::ReadDescription(document, rtf), ContentKind::Rtf);
    const QString text = document.toPlainText();
    for (int round = 0; round < 2; ++round)
        for (int i = 1; i <= kColours; ++i) {
            // Searching for "r0c1" could also hit "r0c10", but runs are written in rising order,
            // so the first hit is the right one.
            const int at = text.indexOf(QStringLiteral("r%1c%2").arg(round).arg(i));
            ASSERT_GE(at, 0);
            EXPECT_EQ(FormatAt(document, at).foreground().color(), QColor(i * 20, 0, 0))
                << "round " << round << ", colour " << i;
            EXPECT_EQ(FontAt(document, at).bold(), i % 2 == 1)
                << "round " << round << ", colour " << i;
        }
}

// Capitals are how the text looks: the stored letters stay as they are.
TEST(DocumentReader, ReadsCapitalsAndSmallCapitals) {
    // The two switches are kept apart, which the last rows show: j has both on and \caps wins,
    // while l has both on and then \caps off, so the small capitals underneath appear. k turns off
    // a \caps that was never on and keeps its small capitals.
    const struct {
        char letter;
        QFont::Capitalization capitalization;
    } cases[] = {
        {'b', QFont::AllUppercase}, {'d', QFont::SmallCaps},    {'f', QFont::AllUppercase},
        {'h', QFont::SmallCaps},    {'j', QFont::AllUppercase}, {'k', QFont::SmallCaps},
        {'l', QFont::SmallCaps},
    };
    std::unique_ptr<QTextDocument> document(NewDocument());
    ASSERT_EQ(richtext::ReadDescription(*document, kCapitalsRtf), ContentKind::Rtf);
    const QString text = document->toPlainText();
    EXPECT_EQ(text, QStringLiteral("abcdefghijklm"));
    // Goes through all the text and not just the rows, so the letters between the cases are
    // checked too: they must be back to MixedCase, which catches a switch that outlives its group,
    // its \caps0 or a \plain.
    for (int pos = 0; pos < text.size(); ++pos) {
        const auto row = std::find_if(std::begin(cases), std::end(cases),
                                      [&](const auto& c) { return text[pos] == c.letter; });
        EXPECT_EQ(FontAt(*document, pos).capitalization(),
                  row != std::end(cases) ? row->capitalization : QFont::MixedCase)
            << "at " << text[pos].toLatin1();
    }
}

TEST(DocumentReader, ReadsHighlightAndCharacterBackground) {
    const QColor yellow(255, 255, 0);
    const QColor cyan(0, 255, 255);
    // Entry 1 of the colour table is yellow and entry 2 cyan. In g the highlight is taken off
    // again and the \cb2 under it shows, so cyan; in k \cb1 shows once \highlight0 ends the cyan
    // highlight. The letters h and i have no row: h names entry 9, which the table lacks, and
    // \plain clears the background of i.
    const std::map<QChar, QColor> backgrounds = {
        {'b', yellow}, {'d', cyan}, {'f', yellow}, {'g', cyan}, {'j', cyan}, {'k', yellow},
    };
    std::unique_ptr<QTextDocument> document(NewDocument());
    ASSERT_EQ(richtext::ReadDescription(*document, kBackgroundRtf), ContentKind::Rtf);
    const QString text = document->toPlainText();
    ASSERT_EQ(text, QStringLiteral("abcdefghijkl"));
    for (int pos = 0; pos < text.size(); ++pos) {
        const QTextCharFormat format = FormatAt(*document, pos);
        const auto row = backgrounds.find(text[pos]);
        SCOPED_TRACE(testing::Message() << "at " << text[pos].toLatin1());
        // Letters without a row must have no brush at all, not a white or black one. The colour is
        // compared only where a row exists, since otherwise there is no iterator to read from.
        EXPECT_EQ(format.hasProperty(QTextFormat::BackgroundBrush), row != backgrounds.end());
        if (row != backgrounds.end()) {
            EXPECT_EQ(format.background().color(), row->second);
        }
    }
}

// Text moved off the baseline: each upper-case letter sits as its row says, the lower-case ones on
// the baseline. \super, \sub and \nosupersub set where it sits; \up and \dn raise and lower it by
// half-points (6 when bare); \up0 and \plain bring it back.
constexpr const char* kShiftedRtf =
    "{\\rtf1 a{\\super B}c{\\sub D}e\\super F\\nosupersub g{\\up H}{\\up12 I}{\\dn4 J}{\\dn K}"
    "\\up6 L\\up0 m\\sub N\\plain o{\\super\\up6 P}\\dn2\\super Q\\nosupersub\\dn0 r\\par}";

TEST(DocumentReader, ReadsSuperscriptSubscriptAndRaisedText) {
    using VA = QTextCharFormat::VerticalAlignment;
    const struct {
        char letter;
        VA alignment;
        int halfPoints;  // raised by; lowered when negative
    } cases[] = {
        {'B', VA::AlignSuperScript, 0},  {'D', VA::AlignSubScript, 0},
        {'F', VA::AlignSuperScript, 0},  {'H', VA::AlignNormal, 6},
        {'I', VA::AlignNormal, 12},      {'J', VA::AlignNormal, -4},
        {'K', VA::AlignNormal, -6},      {'L', VA::AlignNormal, 6},
        {'N', VA::AlignSubScript, 0},    {'P', VA::AlignSuperScript, 6},
        {'Q', VA::AlignSuperScript, -2},
    };
    std::unique_ptr<QTextDocument> document(NewDocument());
    ASSERT_EQ(richtext::ReadDescription(*document, kShiftedRtf), ContentKind::Rtf);
    const QString text = document->toPlainText();
    EXPECT_EQ(text, PlainTextOf(kShiftedRtf));
    for (int pos = 0; pos < text.size(); ++pos) {
        const auto row = std::find_if(std::begin(cases), std::end(cases),
                                      [&](const auto& c) { return text[pos] == c.letter; });
        const bool shifted = row != std::end(cases);
        const QTextCharFormat format = FormatAt(*document, pos);
        SCOPED_TRACE(testing::Message() << "at " << text[pos].toLatin1());
        EXPECT_EQ(format.verticalAlignment(), shifted ? row->alignment : VA::AlignNormal);
        // Qt keeps the baseline offset as a percentage that depends on the font's height, so the
        // character's own font is needed to turn it back into the half-points RTF counts in.
        EXPECT_EQ(
            richtext::HalfPointsOfBaselineOffset(format.baselineOffset(), FontAt(*document, pos)),
            shifted ? row->halfPoints : 0);
    }
}

// The rows of ink in the columns of the document's characters [from, to).
std::pair<int, int> InkRows(const QTextDocument& document, const QImage& image, int from, int to) {
    // Works on the first line of the first block and needs a document that is already laid out and
    // was painted unscaled at the image's origin, because layout positions are used directly as
    // pixel columns. Both rows returned are inclusive; {-1, -1} means no dark pixel was found.
    // Pixels of grey 128 and above are ignored, which leaves out the faint edges of smoothed
    // letters.
    const QTextLayout* layout = document.firstBlock().layout();
    const QTextLine line = layout->lineAt(0);
    const int left = static_cast<int>(layout->position().x() + line.cursorToX(from));
    const int right = static_cast<int>(layout->position().x() + line.cursorToX(to));
    int top = -1;
    int bottom = -1;
    for (int y = 0; y < image.height(); ++y)
        for (int x = left; x < right; ++x)
            if (qGray(image.pixel(x, y)) < 128) {
                if (top < 0) top = y;
                bottom = y;
            }
    return {top, bottom};
}

// \up and \dn move a run by that many points as drawn, and keep it at full size.
TEST(DocumentReader, RaisedTextIsDrawnThatManyPointsOffTheBaseline) {
    QTextDocument document;
    document.setDocumentMargin(40);
    // \fs48 is 24 points. H is a useful letter here: it stands flat on the baseline with nothing
    // below it, so its lowest inked row marks where the baseline is. The margin of 40 leaves blank
    // space around the line for the moved letters.
    richtext::ReadRtfInto(document, "{\\rtf1\\fs48 H{\\up24 H}{\\dn12 H}}");
    // Asking for the size lays the document out, which the painting and the column positions in
    // InkRows rely on.
    QImage image(document.size().toSize(), QImage::Format_RGB32);
    // A new QImage has undefined pixels; without the fill, leftovers could count as ink.
    image.fill(Qt::white);
    QPainter painter(&image);
    document.drawContents(&painter);
    painter.end();
    const double pixelsPerPoint = QFontMetricsF(FontAt(document, 0)).fontDpi() / 72.0;
    const auto [top, bottom] = InkRows(document, image, 0, 1);
    const auto [raisedTop, raisedBottom] = InkRows(document, image, 1, 2);
    const auto [loweredTop, loweredBottom] = InkRows(document, image, 2, 3);
    // InkRows gives -1 when it finds nothing, and three results of -1 would satisfy the two height
    // checks below.
    ASSERT_GE(top, 0);
    // Rows grow downwards, so a raised letter has the smaller bottom row; hence the swapped order
    // in the next check. One pixel of tolerance covers rounding to whole rows.
    EXPECT_NEAR(bottom - raisedBottom, 12 * pixelsPerPoint, 1.0);
    EXPECT_NEAR(loweredBottom - bottom, 6 * pixelsPerPoint, 1.0);
    // Equal heights show that the run was moved only, not shrunk as superscript is.
    EXPECT_NEAR(raisedBottom - raisedTop, bottom - top, 1);
    EXPECT_NEAR(loweredBottom - loweredTop, bottom - top, 1);
}

// How far right of where the paragraph's wrapped lines start its first line's text after the
// first tab starts; infinite when it does not wrap.
double GapAfterNumber(const QTextBlock& block) {
    block.document()->size();  // lays it out
    const QTextLayout* layout = block.layout();
    // Infinity makes the caller's EXPECT_NEAR fail. Returning 0 for text that fits on one line
    // would look like perfect alignment though nothing had been compared.
    if (layout->lineCount() < 2) return std::numeric_limits<double>::infinity();
    const double afterTab = layout->lineAt(0).cursorToX(block.text().indexOf(u'\t') + 1);
    return afterTab - layout->lineAt(1).x();
}

// A list item's number hangs out to the left of its text; the text after the number's tab
// starts where the item's wrapped lines start, as read and after a save.
TEST(DocumentReader, TextAfterAListNumberStartsWhereWrappedLinesStart) {
    const std::string text =
        "\\tab Dlouh\\'fd text polo\\'9eky seznamu, kter\\'fd se zalom\\'ed na dal\\'9a\\'ed "
        "\\'f8\\'e1dky, aby bylo vid\\'ect, kde za\\'e8\\'ednaj\\'ed.\\par}";
    for (const std::string paragraph :
         {"\\fi-360\\li720 1.", "\\li720\\fi-431 12.", "\\fi-720\\li1440\\qj a)",
          "\\fi-360\\li360{\\listtext\\f0 \\'b7\\tab}", "\\fi-360\\li720\\ri300 {\\b 3.}"}) {
        const std::string rtf = "{\\rtf1\\ansi\\pard" + paragraph + text;
        std::unique_ptr<QTextDocument> document(NewDocument());
        // Narrow enough for the text to wrap, without which there is no second line to compare
        // with. The same document is used for the second read, so the check after the save relies
        // on this width staying in force.
        document->setTextWidth(200);
        richtext::ReadRtfInto(*document, rtf);
        EXPECT_NEAR(GapAfterNumber(document->firstBlock()), 0, 0.1) << rtf;

        const std::string saved = richtext::WriteRtf(*document);
        richtext::ReadRtfInto(*document, saved);
        EXPECT_NEAR(GapAfterNumber(document->firstBlock()), 0, 0.1) << saved;
    }
}

// Other programs mark a footnote by superscript: the mark must not read as part of the word.
TEST(DocumentReader, FootnoteMarksOfOtherProgramsAreSuperscript) {
    for (const char* name : {"footnotes.rtf", "foreign/libreoffice-7.4.rtf",
                             "foreign/abiword-3.0-html.rtf", "foreign/latex2rtf-2.3.18.rtf"}) {
        QTextDocument document;
        richtext::ReadDescription(document, ReadSample(name));
        const QString word = QString::fromUtf8("čarou");
        const int mark = document.toPlainText().indexOf(word) + word.size();
        // Catches a word that was not found: indexOf then gives -1 and mark becomes 4, less than
        // the 5 letters of the word. Where the word is found, mark is at least 5 and points at the
        // character right after it.
        ASSERT_GE(mark, word.size()) << name;
        EXPECT_EQ(document.characterAt(mark), u'1') << name;
        EXPECT_EQ(FormatAt(document, mark).verticalAlignment(), QTextCharFormat::AlignSuperScript)
            << name;
    }
}

// A loaded description keeps its shaped text for painting; a very long one does not, for memory.
TEST(DocumentReader, KeepsTheShapedTextOfDescriptionsButNotOfHugeOnes) {
    // The choice is made for the document as a whole: in "huge rtf" the one-letter paragraph after
    // the long one must be uncached too, and "huge plain" reaches its 30000 letters only by adding
    // up two paragraphs.
    const struct {
        const char* name;
        std::string bytes;
        bool kept;
    } cases[] = {
        {"rtf", "{\\rtf1 one\\par two\\par three}", true},
        {"plain", "one\r\ntwo", true},
        {"huge rtf", "{\\rtf1 " + std::string(30000, 'a') + "\\par b}", false},
        {"huge plain", std::string(15000, 'a') + "\r\n" + std::string(15000, 'b'), false},
    };
    for (const auto& c : cases) {
        QTextDocument document;
        richtext::ReadDescription(document, c.bytes);
        // With at least two paragraphs the loop below also sees blocks after the first, where a
        // setting made just once would be missing.
        ASSERT_GE(document.blockCount(), 2) << c.name;
        for (QTextBlock block = document.begin(); block.isValid(); block = block.next())
            EXPECT_EQ(block.layout()->cacheEnabled(), c.kept) << c.name;
    }
}

// A document with every kept format, built as the editor's user would type it.
std::unique_ptr<QTextDocument> FormattedDocument() {
    std::unique_ptr<QTextDocument> document(NewDocument());
    QTextCursor cursor(document.get());
    // Starts from an empty format for each run, so nothing carries over from the run before: "
    // italic" is italic only, though it follows bold text.
    const auto insert = [&](const QString& text, auto&& change) {
        QTextCharFormat format;
        change(format);
        cursor.insertText(text, format);
    };
    insert("Plain č\tř ", [](QTextCharFormat&) {});
    insert("bold", [](QTextCharFormat& f) { f.setFontWeight(QFont::Bold); });
    insert(" italic", [](QTextCharFormat& f) { f.setFontItalic(true); });
    insert(" under", [](QTextCharFormat& f) { f.setFontUnderline(true); });
    insert(" strike", [](QTextCharFormat& f) { f.setFontStrikeOut(true); });
    // A negative text indent inside a left margin gives a hanging first line, so the copy has to
    // keep both values and their signs.
    QTextBlockFormat centered;
    centered.setAlignment(Qt::AlignHCenter);
    centered.setLeftMargin(20);
    centered.setTextIndent(-10);
    cursor.insertBlock(centered);
    insert("Arial 14 blue", [](QTextCharFormat& f) {
        f.setFontFamilies({"Arial"});
        f.setFontPointSize(14);
        f.setForeground(QColor(0, 0, 255));
    });
    // One run with a character for each way of writing: Д is outside Windows-1250, € is inside it,
    // the emoji takes two UTF-16 units, and braces and the backslash have a meaning in RTF. The
    // size 10.5 needs an odd number of half-points.
    insert(QString::fromUtf8("Д€😀 {\\} ;") + QChar::LineSeparator + "next line",
           [](QTextCharFormat& f) {
               f.setFontFamilies({"Times New Roman"});
               f.setFontPointSize(10.5);
               f.setForeground(QColor(10, 200, 30));
           });
    QTextBlockFormat right;
    right.setAlignment(Qt::AlignRight);
    // Nothing is typed into this right-aligned paragraph, so it is the one that stays empty. The
    // insertBlock after it starts the last paragraph with a default format, which keeps the right
    // alignment from spreading to the text that follows.
    cursor.insertBlock(right);
    cursor.insertBlock(QTextBlockFormat());  // an empty paragraph
    insert("ÁÉÍÓÚ ďťň\u00a0end", [](QTextCharFormat& f) {
        f.setFontWeight(QFont::Bold);
        f.setFontItalic(true);
        f.setFontUnderline(true);
        f.setFontStrikeOut(true);
    });
    return document;
}

// Both documents need the same default font, because fonts are compared after resolving: a copy
// that names the default font outright equals an original that left it unset. The ASSERTs leave
// this function only, and the calling test goes on. Raw text is compared, since plain text would
// make a no-break space equal to a space and a line break equal to a paragraph end.
void ExpectSameContent(const QTextDocument& expected, const QTextDocument& actual) {
    ASSERT_EQ(actual.toRawText(), expected.toRawText());
    ASSERT_EQ(actual.blockCount(), expected.blockCount());
    for (int i = 0; i < expected.blockCount(); ++i) {
        const QTextBlockFormat want = expected.findBlockByNumber(i).blockFormat();
        const QTextBlockFormat got = actual.findBlockByNumber(i).blockFormat();
        EXPECT_EQ(got.alignment() & Qt::AlignHorizontal_Mask,
                  want.alignment() & Qt::AlignHorizontal_Mask)
            << "block " << i;
        EXPECT_EQ(got.leftMargin(), want.leftMargin()) << "block " << i;
        EXPECT_EQ(got.textIndent(), want.textIndent()) << "block " << i;
    }
    // characterCount includes the separator that ends the last paragraph, so one is taken off.
    const int length = expected.characterCount() - 1;
    for (int pos = 0; pos < length; ++pos) {
        // Paragraph separators have no visible format, so differences there are let through.
        if (expected.characterAt(pos) == QChar::ParagraphSeparator) continue;
        const QFont want = FontAt(expected, pos);
        const QFont got = FontAt(actual, pos);
        SCOPED_TRACE(testing::Message() << "character " << pos);
        EXPECT_EQ(got.family(), want.family());
        EXPECT_EQ(got.pointSizeF(), want.pointSizeF());
        EXPECT_EQ(got.bold(), want.bold());
        EXPECT_EQ(got.italic(), want.italic());
        EXPECT_EQ(got.underline(), want.underline());
        EXPECT_EQ(got.strikeOut(), want.strikeOut());
        EXPECT_EQ(FormatAt(actual, pos).foreground().color(),
                  FormatAt(expected, pos).foreground().color());
        EXPECT_EQ(FormatAt(actual, pos).verticalAlignment(),
                  FormatAt(expected, pos).verticalAlignment());
        EXPECT_DOUBLE_EQ(FormatAt(actual, pos).baselineOffset(),
                         FormatAt(expected, pos).baselineOffset());
        EXPECT_EQ(got.capitalization(), want.capitalization());
        // The style is needed beside the colour: an unset background and a solid black one both
        // report black, and only the style tells them apart.
        EXPECT_EQ(FormatAt(actual, pos).background().style(),
                  FormatAt(expected, pos).background().style());
        EXPECT_EQ(FormatAt(actual, pos).background().color(),
                  FormatAt(expected, pos).background().color());
    }
}

TEST(DocumentWriter, RoundTripKeepsTextAndFormats) {
    const std::unique_ptr<QTextDocument> original = FormattedDocument();
    const std::string rtf = richtext::WriteRtf(*original);
    std::unique_ptr<QTextDocument> copy(NewDocument());
    ASSERT_EQ(richtext::ReadDescription(*copy, rtf), ContentKind::Rtf) << rtf;
    ExpectSameContent(*original, *copy);
    // Writing the copy again must give the same bytes, so opening and saving a description
    // repeatedly does not change it.
    EXPECT_EQ(richtext::WriteRtf(*copy), rtf);
    EXPECT_EQ(PlainTextOf(rtf), original->toPlainText());
}

// A description with text off the baseline, edited and saved, keeps it there.
TEST(DocumentWriter, KeepsSuperscriptSubscriptAndRaisedText) {
    std::unique_ptr<QTextDocument> read(NewDocument());
    richtext::ReadRtfInto(*read, kShiftedRtf);
    const std::string saved = richtext::WriteRtf(*read);
    for (const char* word :
         {"\\super ", "\\sub ", "\\nosupersub ", "\\up6 ", "\\up12 ", "\\dn4 ", "\\dn2 ", "\\up0 "})
        EXPECT_NE(saved.find(word), std::string::npos) << word << " missing in " << saved;
    std::unique_ptr<QTextDocument> copy(NewDocument());
    richtext::ReadRtfInto(*copy, saved);
    SCOPED_TRACE(saved);
    // The first document read serves as the original here, so this shows that saving loses nothing
    // of what was read. What the reader should find in the constant is checked in its own test.
    ExpectSameContent(*read, *copy);
    EXPECT_EQ(richtext::WriteRtf(*copy), saved);
}

// Descriptions with capitals or backgrounds, edited and saved, keep them, and say where they end.
TEST(DocumentWriter, KeepsCapitalsAndBackgrounds) {
    // The backslash keeps "\caps " from matching inside "\scaps ", and the space keeps it from
    // matching "\caps0". The words that end a format are listed without a space where another
    // control word may follow them. For backgrounds both colours must be in the table as well, as
    // \highlight carries only a number.
    const struct {
        const char* rtf;
        std::vector<const char*> words;
    } cases[] = {
        {kCapitalsRtf, {"\\caps ", "\\caps0", "\\scaps ", "\\scaps0"}},
        {kBackgroundRtf,
         {"\\red255\\green255\\blue0;", "\\red0\\green255\\blue255;", "\\highlight1 ",
          "\\highlight2 ", "\\highlight0 "}},
    };
    for (const auto& c : cases) {
        std::unique_ptr<QTextDocument> read(NewDocument());
        richtext::ReadRtfInto(*read, c.rtf);
        const std::string saved = richtext::WriteRtf(*read);
        SCOPED_TRACE(saved);
        for (const char* word : c.words) EXPECT_NE(saved.find(word), std::string::npos) << word;
        std::unique_ptr<QTextDocument> copy(NewDocument());
        richtext::ReadRtfInto(*copy, saved);
        ExpectSameContent(*read, *copy);
        EXPECT_EQ(richtext::WriteRtf(*copy), saved);
    }
}

// Every size comes back as written, 12 points too (RTF's default size, which the reader does not
// assume for text without a size), whether the run comes first or after another size.
TEST(DocumentWriter, EverySizeSurvivesTheRoundTrip) {
    // The orders matter: 12 first must not be left out as RTF's default, because text without a
    // size is read as the default font's 8 points; 12 after 14 or 8 must be a real change; and 8
    // after 12 must not be dropped as the default font's size.
    const std::vector<std::vector<double>> cases = {{12}, {12, 8}, {8, 12}, {14, 12, 8}, {8}};
    for (const auto& sizes : cases) {
        std::unique_ptr<QTextDocument> original(NewDocument());
        QTextCursor cursor(original.get());
        for (const double points : sizes) {
            QTextCharFormat format;
            format.setFontPointSize(points);
            cursor.insertText(QStringLiteral("x"), format);
        }
        const std::string rtf = richtext::WriteRtf(*original);
        std::unique_ptr<QTextDocument> copy(NewDocument());
        richtext::ReadRtfInto(*copy, rtf);
        // Each run is a single x, so run number and character position are the same.
        for (int i = 0; i < static_cast<int>(sizes.size()); ++i)
            EXPECT_EQ(FontAt(*copy, i).pointSizeF(), sizes[i]) << "run " << i << " of " << rtf;
    }
}

// Looks at the bytes themselves, which a round trip cannot judge: a reader and a writer with the
// same wrong idea would still agree. The document is a temporary that lives until the end of the
// statement, long enough to be written.
TEST(DocumentWriter, WritesWindows1250RtfInAscii) {
    const std::string rtf = richtext::WriteRtf(*FormattedDocument());
    EXPECT_TRUE(
        rtf.starts_with("{\\rtf1\\ansi\\ansicpg1250\\deff0{\\fonttbl{\\f0\\fnil\\fcharset238 "
                        "MS Sans Serif;}"))
        << rtf;
    EXPECT_TRUE(rtf.ends_with("\\par\r\n}"));
    for (const char* piece :
         {"\\uc1", "\\'e8", "\\tab ", "\\b bold", "\\u1044?\\'80\\u-10179?\\u-8704?", "\\{\\\\\\}",
          "\\line ", "\\qc", "\\fs28", "\\fs21", "\\~",
          "{\\colortbl ;\\red0\\green0\\blue255;\\red10\\green200\\blue30;}"})
        EXPECT_NE(rtf.find(piece), std::string::npos) << piece << " missing in " << rtf;
    for (const char c : rtf) EXPECT_EQ(static_cast<unsigned char>(c) & 0x80, 0) << rtf;
}

// Paragraphs whose text could run into the control words before it.
TEST(DocumentWriter, ParagraphTextStaysApartFromControlWords) {
    // A paragraph that starts with a digit or a minus sign could become the number of a control
    // word, as in \par5, and a leading space could be swallowed as the word's end. Two line breaks
    // in a row give an empty paragraph, and the tab is a control word within the text.
    for (const char* text : {"one\ntwo", " lead\n5 digits\n-7", "x\n\ny", "a\nb\tc"}) {
        for (const Qt::Alignment alignment : {Qt::AlignLeft, Qt::AlignHCenter}) {
            std::unique_ptr<QTextDocument> original(NewDocument());
            original->setPlainText(QString::fromUtf8(text));
            QTextCursor all(original.get());
            all.select(QTextCursor::Document);
            QTextBlockFormat format;
            format.setAlignment(alignment);
            // The selection spans the whole document, so the alignment is set on each paragraph.
            // Checking the last one after the round trip shows that it lasts to the end.
            all.mergeBlockFormat(format);
            const std::string rtf = richtext::WriteRtf(*original);
            std::unique_ptr<QTextDocument> copy(NewDocument());
            richtext::ReadRtfInto(*copy, rtf);
            EXPECT_EQ(copy->toPlainText(), original->toPlainText()) << rtf;
            EXPECT_EQ(copy->lastBlock().blockFormat().alignment() & Qt::AlignHorizontal_Mask,
                      alignment)
                << rtf;
        }
    }
}

// Documents of random runs and paragraphs (fixed seed): whatever the writer writes, the reader
// gives back.
TEST(DocumentWriter, RandomDocumentsRoundTrip) {
    // mt19937 gives the same numbers with any standard library, while the distributions of the
    // standard library may not; taking remainders keeps the documents the same everywhere. Adding,
    // removing or reordering a call to pick changes all the documents after it.
    std::mt19937 random(20261215);
    // Digits, a minus sign, a space and ';' can be misread after a control word; the braces and
    // the backslash need escaping; the rest cover Windows-1250, Unicode outside it, a surrogate
    // pair and the special spaces and breaks.
    const QString pieces[] = {"a",
                              "Z",
                              "0",
                              "42",
                              " ",
                              "-",
                              ";",
                              "\\",
                              "{",
                              "}",
                              "\t",
                              "č",
                              "Ř",
                              "€",
                              "Д",
                              "😀",
                              QString(QChar::Nbsp),
                              QString(QChar::LineSeparator)};
    const QString families[] = {"MS Sans Serif", "Arial", "Times New Roman", "Česká"};
    const QColor colors[] = {QColor(255, 0, 0), QColor(0, 128, 0), QColor(1, 2, 3)};
    const Qt::Alignment alignments[] = {Qt::AlignLeft, Qt::AlignHCenter, Qt::AlignRight,
                                        Qt::AlignJustify};
    const auto pick = [&](int n) { return static_cast<int>(random() % n); };
    for (int round = 0; round < 40; ++round) {
        std::unique_ptr<QTextDocument> original(NewDocument());
        QTextCursor cursor(original.get());
        // Counts down to 0 inclusive, so there are 1 to 12 runs. Before about a quarter of them a
        // new paragraph begins, which may also leave an empty one at the start.
        for (int run = pick(12); run >= 0; --run) {
            if (pick(4) == 0) {
                QTextBlockFormat block;
                block.setAlignment(alignments[pick(4)]);
                block.setLeftMargin(pick(3) * 10);
                cursor.insertBlock(block);
            }
            QTextCharFormat format;  // half of the runs plain, like the one before them
            if (pick(2)) {
                if (pick(2)) format.setFontWeight(QFont::Bold);
                if (pick(2)) format.setFontItalic(true);
                if (pick(3) == 0) format.setFontUnderline(true);
                if (pick(3) == 0) format.setFontStrikeOut(true);
                if (pick(2)) format.setFontFamilies({families[pick(4)]});
                // Sizes go from 6 to 15.5 in steps of a half, the finest step \fs can hold: 15.5
                // points is \fs31.
                if (pick(2)) format.setFontPointSize(6 + pick(20) / 2.0);
                if (pick(2)) format.setForeground(colors[pick(3)]);
                if (pick(4) == 0) format.setBackground(colors[pick(3)]);
                if (pick(4) == 0)
                    format.setFontCapitalization(pick(2) ? QFont::AllUppercase : QFont::SmallCaps);
            }
            QString text;
            for (int n = 1 + pick(5); n > 0; --n) text += pieces[pick(std::size(pieces))];
            cursor.insertText(text, format);
        }
        const std::string rtf = richtext::WriteRtf(*original);
        std::unique_ptr<QTextDocument> copy(NewDocument());
        richtext::ReadRtfInto(*copy, rtf);
        SCOPED_TRACE(rtf);
        ExpectSameContent(*original, *copy);
        // Stops at the first document that fails, so the output shows one RTF to study and not the
        // differences of all the rounds after it.
        if (HasFailure()) return;
    }
}

// Descriptions from other programs are saved as Windows-1250 RTF with \uN for the rest: saving
// one and reading it back must keep every character, numbers and marks included.
TEST(DocumentWriter, ForeignDescriptionsKeepEveryCharacterWhenSaved) {
    for (const char* name : {"outlook-dbcs.rtf", "mac.rtf", "list-table.rtf", "pn-numbering.rtf",
                             "footnotes.rtf", "fields.rtf", "foreign/libreoffice-7.4.rtf",
                             "foreign/abiword-3.0-docx.rtf", "foreign/pandoc-2.17.rtf"}) {
        QTextDocument read;
        // The kind must be asserted: if a sample were taken for plain text, its raw markup would
        // pass through the save unchanged and the comparisons below would still hold.
        ASSERT_EQ(richtext::ReadDescription(read, ReadSample(name)), ContentKind::Rtf) << name;
        const std::string saved = richtext::WriteRtf(read);
        // Checks that characters outside ASCII were written as escapes, so the saved bytes do not
        // depend on the code page they are later read in.
        EXPECT_TRUE(std::all_of(saved.begin(), saved.end(), [](char c) {
            return static_cast<unsigned char>(c) < 0x80;
        })) << name;
        QTextDocument again;
        richtext::ReadDescription(again, saved);
        EXPECT_EQ(again.toPlainText(), read.toPlainText()) << name;
        EXPECT_EQ(again.toPlainText(), PlainTextOf(saved)) << name;
    }
}

// The paragraph end that the writer puts after the text must not come back as a second, empty
// paragraph, or an empty description would grow with each save and no longer count as empty.
TEST(DocumentWriter, EmptyDocumentRoundTrips) {
    std::unique_ptr<QTextDocument> empty(NewDocument());
    const std::string rtf = richtext::WriteRtf(*empty);
    std::unique_ptr<QTextDocument> copy(NewDocument());
    richtext::ReadRtfInto(*copy, rtf);
    EXPECT_TRUE(copy->isEmpty());
    EXPECT_EQ(copy->blockCount(), 1);
    EXPECT_EQ(richtext::PlainTextUtf8(rtf), "");
}

// The first save may differ from the sample in its bytes; it is the second that must equal the
// first. The extractor then compares the saved text with the sample's, so a stable result that had
// lost text would still fail.
TEST(DocumentWriter, ControlsOwnRtfIsStableThroughTheEditor) {
    std::unique_ptr<QTextDocument> document(NewDocument());
    richtext::ReadRtfInto(*document, ReadSample("richedit.rtf"));
    const std::string once = richtext::WriteRtf(*document);
    richtext::ReadRtfInto(*document, once);
    EXPECT_EQ(richtext::WriteRtf(*document), once);
    EXPECT_EQ(richtext::PlainTextUtf8(once), richtext::PlainTextUtf8(ReadSample("richedit.rtf")));
}

}  // namespace

int main(int argc, char** argv) {
    // The platform plugin is chosen when the application object is built, so this has to come
    // first. It lets the tests run without a display, and a platform the caller has already named
    // is kept.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
