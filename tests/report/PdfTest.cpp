// PDFs of the three layouts through the paint pass, read back with pdftotext and pdfinfo.
#include <QBuffer>
#include <QFile>
#include <QImage>
#include <QPainter>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QXmlStreamReader>
#include <algorithm>
#include <cmath>
#include <functional>
#include <map>
#include <optional>
#include <vector>

#include "ReportFixture.h"
#include "Unit5Layout.h"
#include "Unit6Layout.h"
#include "Unit7Layout.h"
#include "db/BuiltInSchema.h"
#include "db/PictureValue.h"
#include "report/LayoutPass.h"
#include "report/PagePainter.h"
#include "report/PdfOutput.h"

namespace {

// The text of page `page` (from 1; 0: all pages) with the layout kept.
QString PdfText(const QString& file, int page = 0) {
    QStringList arguments{QStringLiteral("-layout"), QStringLiteral("-enc"),
                          QStringLiteral("UTF-8")};
    if (page > 0)
        arguments << QStringLiteral("-f") << QString::number(page) << QStringLiteral("-l")
                  << QString::number(page);
    return RunTool(QStringLiteral("pdftotext"), arguments << file << QStringLiteral("-"));
}

QString PdfInfo(const QString& file) {
    return RunTool(QStringLiteral("pdfinfo"), {file});
}

// A word that pdftotext found on a page, in millimetres from the page's top left corner.
struct Word {
    QString text;
    double left, top, right, bottom;
};

// The words of a page as pdftotext's XHTML lists them. Read without regular expressions: their
// compiled (JIT) form makes LeakSanitizer's own thread crash at the end of the process.
std::vector<Word> PdfWords(const QString& file, int page) {
    const QString html =
        RunTool(QStringLiteral("pdftotext"),
                {QStringLiteral("-bbox"), QStringLiteral("-f"), QString::number(page),
                 QStringLiteral("-l"), QString::number(page), file, QStringLiteral("-")});
    constexpr double kMmPerPoint = 25.4 / 72;
    std::vector<Word> words;
    QXmlStreamReader xml(html);
    while (!xml.atEnd()) {
        if (xml.readNext() != QXmlStreamReader::StartElement || xml.name() != u"word") continue;
        const QXmlStreamAttributes at = xml.attributes();
        const auto mm = [&](const char* name) {
            return at.value(QLatin1StringView(name)).toDouble() * kMmPerPoint;
        };
        const double left = mm("xMin"), top = mm("yMin"), right = mm("xMax"), bottom = mm("yMax");
        words.push_back({xml.readElementText(), left, top, right, bottom});
    }
    EXPECT_FALSE(xml.hasError()) << xml.errorString().toStdString();
    return words;
}

std::optional<Word> Find(const std::vector<Word>& words, const QString& text) {
    for (const Word& w : words)
        if (w.text == text) return w;
    return std::nullopt;
}

// The first word of the line that holds the time of day ("18:47:40"): the date, in whatever form
// the locale writes it.
std::optional<Word> DateWord(const std::vector<Word>& words) {
    const auto isTime = [](const QString& text) {
        return text.count(u':') == 2 && std::all_of(text.begin(), text.end(), [](QChar c) {
                   return c == u':' || c.isDigit();
               });
    };
    const auto time =
        std::find_if(words.begin(), words.end(), [&](const Word& w) { return isTime(w.text); });
    if (time == words.end()) return std::nullopt;
    std::optional<Word> first;
    for (const Word& w : words)
        if (std::abs(w.top - time->top) < 0.5 && (!first || w.left < first->left)) first = w;
    return first;
}

class PdfTest : public ReportTest {
  protected:
    // The first page of the entries report of one entry, `key` with the description `rtf`, as
    // the painter draws it and as its PDF renders, both at `dpi`.
    struct Pages {
        QString pdf;
        QImage painted, printed;
    };
    Pages PaintedAndPrinted(const std::string& key, const std::string& rtf, int dpi);

    QString Write(report::Report& report, const QString& name = QStringLiteral("report.pdf")) {
        const QString file = dir.filePath(name);
        report::WritePdf(report, report::LayOut(report).value(), file);
        return file;
    }

    QTemporaryDir dir;
};

TEST_F(PdfTest, KeysReportReadsBackWithTitlePageNumberLinesAndDate) {
    Add("Alfa");
    Add("Beta");
    Add("Gama");
    KeysReportLayout layout(*cdsZB);
    layout.QuickRep1.title = QStringLiteral("Seznam klíčů databáze příklad.cds");
    const QString file = Write(layout.QuickRep1);

    const QString info = PdfInfo(file);
    EXPECT_TRUE(info.contains(QRegularExpression(R"(Pages:\s+1\n)"))) << info.toStdString();
    EXPECT_TRUE(info.contains(
        QRegularExpression(R"(Page size:\s+595(\.\d+)? x 84[12](\.\d+)? pts \(A4\))")))
        << info.toStdString();
    EXPECT_TRUE(info.contains(QStringLiteral("Seznam klíčů databáze příklad.cds")));

    const QString text = PdfText(file);
    QStringList lines = text.split(u'\n');
    lines.removeIf([](const QString& line) { return line.trimmed().isEmpty(); });
    ASSERT_GE(lines.size(), 5) << text.toStdString();
    // Title at the top left, "Strana :" directly followed by the number on the same line.
    EXPECT_TRUE(lines[0].contains(QRegularExpression(
        QStringLiteral("^\\s*Seznam klíčů databáze příklad\\.cds\\s+Strana :1\\s*$"))))
        << text.toStdString();
    EXPECT_TRUE(lines[1].contains(QRegularExpression(R"(^\s*1\s+Alfa\s*$)"))) << text.toStdString();
    EXPECT_TRUE(lines[2].contains(QRegularExpression(R"(^\s*2\s+Beta\s*$)"))) << text.toStdString();
    EXPECT_TRUE(lines[3].contains(QRegularExpression(R"(^\s*3\s+Gama\s*$)"))) << text.toStdString();
    // Date and time, right of the middle, on the last line.
    const QRegularExpression time(R"(\d{1,2}:\d{2}:\d{2})");  // with its seconds
    EXPECT_TRUE(lines.last().contains(time)) << text.toStdString();
    EXPECT_GT(lines.last().indexOf(time), 40);
}

TEST_F(PdfTest, EntriesReportShowsNumberKeyAndDescriptionAndPageNumberWithBlank) {
    Add("Alfa", "Popis první položky");
    Add("Beta", "Popis druhé\nna dvou řádcích");
    EntriesReportLayout layout(*cdsZB);
    layout.QuickRep1.title = QStringLiteral("Databáze x.cds");
    const QString text = PdfText(Write(layout.QuickRep1));

    EXPECT_TRUE(text.contains(
        QRegularExpression(R"(^\s+Databáze x\.cds\s*$)", QRegularExpression::MultilineOption)))
        << text.toStdString();
    EXPECT_TRUE(text.contains(QRegularExpression(R"(1\s+Alfa\s*\n\s*Popis první položky)")))
        << text.toStdString();
    EXPECT_TRUE(
        text.contains(QRegularExpression(R"(2\s+Beta\s*\n\s*Popis druhé\s*\n\s*na dvou řádcích)")))
        << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("Strana : 1"))) << text.toStdString();
}

// A description cut by page breaks: each line is printed on one page only, also in the PDF's
// text, which copying and searching read (a line hidden by the clip would be found twice).
TEST_F(PdfTest, ADescriptionAcrossPagesHoldsEachLineOnce) {
    QStringList paragraphs;
    for (int i = 1; i <= 150; ++i) paragraphs << QStringLiteral("Řádek %1 konec").arg(i);
    Add("Alfa", paragraphs.join(u'\n'));
    EntriesReportLayout layout(*cdsZB);
    const QString file = Write(layout.QuickRep1);
    ASSERT_FALSE(PdfInfo(file).contains(QRegularExpression(R"(Pages:\s+1\n)")));

    const QString text = PdfText(file);
    for (int i = 1; i <= 150; ++i)
        EXPECT_EQ(text.count(QStringLiteral("Řádek %1 konec").arg(i)), 1) << "line " << i;
}

// Many entries of wrapped paragraphs in two sizes, so that page breaks fall between paragraphs,
// inside them and after larger text: every word marked with its place is in the PDF's text once.
TEST_F(PdfTest, LinesAtPageBreaksStandOnceInThePdfsText) {
    const QString filler = QStringLiteral(" slovo").repeated(40);
    for (int e = 1; e <= 120; ++e) {
        std::string rtf = "{\\rtf1\\ansi\\deff0{\\fonttbl{\\f0 Arial;}}\\f0\\fs20 ";
        for (int i = 1; i <= (e * 7) % 9 + 1; ++i) {
            rtf += QStringLiteral("w%1x%2%3 z%1x%2\\par ").arg(e).arg(i).arg(filler).toStdString();
            if (i % 3 == 0)
                rtf += QStringLiteral("\\fs28 b%1x%2\\fs20\\par ").arg(e).arg(i).toStdString();
        }
        cdsZB->Append();
        cdsZB->FieldByName(db::kKeyField)
            .SetAsString(QStringLiteral("k%1").arg(e, 4, 10, QChar(u'0')).toStdString());
        cdsZB->FieldByName(db::kDescriptionField).SetBytes(rtf + "}");
        cdsZB->Post();
    }
    EntriesReportLayout layout(*cdsZB);
    const QString text = PdfText(Write(layout.QuickRep1));
    std::map<QString, int> seen;
    for (const QString& word : text.split(QRegularExpression(QStringLiteral("\\s+"))))
        if (word.size() > 2 && (word[0] == u'w' || word[0] == u'z' || word[0] == u'b') &&
            word[1].isDigit())
            ++seen[word];
    int marks = 0;
    for (int e = 1; e <= 120; ++e)
        for (int i = 1; i <= (e * 7) % 9 + 1; ++i) {
            for (const char* kind : {"w", "z", "b"}) {
                if (*kind == 'b' && i % 3 != 0) continue;
                const QString mark = QStringLiteral("%1%2x%3").arg(kind).arg(e).arg(i);
                EXPECT_EQ(seen[mark], 1) << mark.toStdString();
                ++marks;
            }
        }
    EXPECT_EQ(static_cast<int>(seen.size()), marks);
}

// Paragraph lengths are twips in the RTF: each prints at its true size, whatever resolution the
// text is laid out at.
TEST_F(PdfTest, IndentsSpacingAndTabStopsPrintAtTheirTrueLengths) {
    constexpr double kMmPerTwip = 25.4 / 1440;
    Add("Alfa");
    cdsZB->Edit();
    cdsZB->FieldByName(db::kDescriptionField)
        .SetBytes(
            "{\\rtf1\\ansi\\deff0{\\fonttbl{\\f0 Arial;}}\\f0\\fs20 Base\\par"
            "\\li1440 Inch\\par\\pard\\fi720 First\\par\\pard\\li2880\\fi-1440 Hang\\tab "
            "Tabbed\\par"
            "\\pard Plain\\tab Default\\par\\pard\\qr\\ri1440 Right\\par"
            "\\pard\\sa720 Before\\par\\pard Middle\\par\\pard\\sb1440 After\\par}");
    cdsZB->Post();
    EntriesReportLayout layout(*cdsZB);
    const auto words = PdfWords(Write(layout.QuickRep1), 1);
    const auto base = Find(words, "Base");
    ASSERT_TRUE(base.has_value());
    const double boxLeft = 10 + 8.47, boxRight = boxLeft + 178.06;
    EXPECT_NEAR(base->left, boxLeft, 0.3);
    struct Case {
        const char* word;
        double left;   // from the box's left edge; NAN: see right
        double right;  // from the box's right edge
    };
    const Case cases[] = {
        {"Inch", 1440 * kMmPerTwip, NAN},   {"First", 720 * kMmPerTwip, NAN},
        {"Hang", 1440 * kMmPerTwip, NAN},   {"Tabbed", 2880 * kMmPerTwip, NAN},
        {"Default", 80.0 / 96 * 25.4, NAN},  // the default tab stops: 80 pixels at 96 dpi
        {"Right", NAN, 1440 * kMmPerTwip},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.word);
        const auto word = Find(words, c.word);
        ASSERT_TRUE(word.has_value());
        if (std::isnan(c.left))
            EXPECT_NEAR(boxRight - word->right, c.right, 0.3);
        else
            EXPECT_NEAR(word->left - boxLeft, c.left, 0.3);
    }
    // Space after and before: the lines' distance grows by the spacing.
    const auto inch = Find(words, "Inch"), before = Find(words, "Before"),
               middle = Find(words, "Middle"), after = Find(words, "After");
    ASSERT_TRUE(inch && before && middle && after);
    const double line = inch->top - base->top;
    EXPECT_NEAR(middle->top - before->top, line + 720 * kMmPerTwip, 0.3);
    EXPECT_NEAR(after->top - middle->top, line + 1440 * kMmPerTwip, 0.3);
}

// A description of thousands of paragraphs over many pages is laid out once for all of them,
// so writing a page costs what stands on it, not the whole text again.
TEST_F(PdfTest, EveryPageOfALongDescriptionUsesOneLayoutOfIt) {
    Add("Alfa", QStringList(3000, QString()).join(u'\n') + QStringLiteral("konec"));
    Add("Beta", QStringLiteral("druhý"));
    EntriesReportLayout layout(*cdsZB);
    const report::PagePlan plan = report::LayOut(layout.QuickRep1).value();
    ASSERT_GT(plan.pages.size(), 40u);
    QImage page(210, 297, QImage::Format_RGB32);
    report::TextCache texts;
    for (size_t i = 0; i < plan.pages.size(); ++i) {
        QPainter painter(&page);
        report::PaintPage(layout.QuickRep1, plan, static_cast<int>(i), painter, 1.0, &texts);
    }
    EXPECT_EQ(texts.Built(), 2);
}

// What a page of a PDF looks like at `dpi`, as poppler draws it.
QImage Rendered(const QString& pdf, int dpi, const QString& stem) {
    RunTool(QStringLiteral("pdftoppm"),
            {QStringLiteral("-r"), QString::number(dpi), QStringLiteral("-f"), QStringLiteral("1"),
             QStringLiteral("-l"), QStringLiteral("1"), QStringLiteral("-png"),
             QStringLiteral("-singlefile"), pdf, stem});
    return QImage(stem + QStringLiteral(".png")).convertToFormat(QImage::Format_RGB32);
}

PdfTest::Pages PdfTest::PaintedAndPrinted(const std::string& key, const std::string& rtf, int dpi) {
    cdsZB->Append();
    cdsZB->FieldByName(db::kKeyField).SetAsString(key);
    cdsZB->FieldByName(db::kDescriptionField).SetBytes(rtf);
    cdsZB->Post();
    EntriesReportLayout layout(*cdsZB);
    const report::PagePlan plan = report::LayOut(layout.QuickRep1).value();
    Pages pages;
    pages.pdf = dir.filePath(QString::fromStdString(key) + QStringLiteral(".pdf"));
    report::WritePdf(layout.QuickRep1, plan, pages.pdf);
    pages.printed = Rendered(pages.pdf, dpi, dir.filePath(QString::fromStdString(key)));
    pages.painted = QImage(pages.printed.size(), QImage::Format_RGB32);
    pages.painted.fill(Qt::white);
    {
        QPainter painter(&pages.painted);
        report::PaintPage(layout.QuickRep1, plan, 0, painter, dpi / 25.4);
    }
    return pages;
}

// The rows of `image` that hold a horizontal line: a run of at least `least` dark pixels.
std::vector<int> LineRows(const QImage& image, int least) {
    std::vector<int> rows;
    for (int y = 0; y < image.height(); ++y) {
        int run = 0, longest = 0;
        for (int x = 0; x < image.width(); ++x) {
            const QRgb pixel = image.pixel(x, y);
            const bool dark = std::min({qRed(pixel), qGreen(pixel), qBlue(pixel)}) < 128;
            run = dark ? run + 1 : 0;
            longest = std::max(longest, run);
        }
        if (longest >= least) rows.push_back(y);
    }
    return rows;
}

int CountPixels(const QImage& image, const std::function<bool(QRgb)>& which) {
    int count = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) count += which(image.pixel(x, y));
    return count;
}

// A description's formats come out of the PDF as the painter draws them on screen: the lines under
// and through the text at the same heights, its colour and its highlight over the same areas.
TEST_F(PdfTest, FormatsPrintAsThePainterDrawsThem) {
    constexpr int kDpi = 100;
    const Pages pages = PaintedAndPrinted(
        "formaty",
        "{\\rtf1\\ansi\\deff0{\\fonttbl{\\f0\\fswiss Arial;}}{\\colortbl ;\\red255\\green0"
        "\\blue0;\\red255\\green255\\blue0;}\\fs40 obycejny text\\par {\\ul podtrzeny text}"
        "\\par {\\strike preskrtnuty text}\\par {\\cf1 cerveny text}\\par {\\highlight2 "
        "zvyrazneny text}\\par}",
        kDpi);
    ASSERT_FALSE(pages.printed.isNull());
    const QImage& painted = pages.painted;
    const QImage& printed = pages.printed;
    // Longer than any run of ink in a word: only the underline, the strike-out and the report's
    // own rules.
    constexpr int kLine = 60;
    const std::vector<int> paintedLines = LineRows(painted, kLine);
    const std::vector<int> printedLines = LineRows(printed, kLine);
    ASSERT_FALSE(paintedLines.empty());
    ASSERT_EQ(printedLines.size(), paintedLines.size());
    for (size_t i = 0; i < paintedLines.size(); ++i)
        EXPECT_NEAR(printedLines[i], paintedLines[i], 1) << "line " << i;
    using Colour = std::function<bool(QRgb)>;
    const std::pair<const char*, Colour> colours[] = {
        {"red", [](QRgb p) { return qRed(p) > 200 && qGreen(p) < 90 && qBlue(p) < 90; }},
        {"yellow", [](QRgb p) { return qRed(p) > 200 && qGreen(p) > 200 && qBlue(p) < 90; }}};
    for (const auto& [name, which] : colours) {
        SCOPED_TRACE(name);
        const int inPainted = CountPixels(painted, which), inPrinted = CountPixels(printed, which);
        EXPECT_GT(inPainted, 100);
        EXPECT_NEAR(inPrinted, inPainted, inPainted / 5);
    }
}

// The rows that red pixels of `image` stand in, in runs of neighbouring rows: top and bottom.
std::vector<std::pair<int, int>> RedRows(const QImage& image) {
    std::vector<std::pair<int, int>> runs;
    for (int y = 0; y < image.height(); ++y) {
        bool red = false;
        for (int x = 0; x < image.width() && !red; ++x) {
            const QRgb p = image.pixel(x, y);
            red = qRed(p) > 200 && qGreen(p) < 90 && qBlue(p) < 90;
        }
        if (!red) continue;
        if (!runs.empty() && runs.back().second == y - 1)
            runs.back().second = y;
        else
            runs.push_back({y, y});
    }
    return runs;
}

// Raised and lowered text (superscript, subscript, a raised or lowered baseline) stands in the
// PDF where the painter draws it, in a fallback font too: each red piece over the same rows.
TEST_F(PdfTest, RaisedAndLoweredTextPrintsWhereThePainterDrawsIt) {
    constexpr int kDpi = 300;
    const Pages pages = PaintedAndPrinted(
        "posuny",
        "{\\rtf1\\ansi\\deff0{\\fonttbl{\\f0\\fswiss Arial;}}{\\colortbl ;\\red255\\green0"
        "\\blue0;}\\fs40 x{\\cf1\\super 2}\\par H{\\cf1\\sub 2}O\\par a{\\cf1\\up12 b}c\\par "
        "d{\\cf1\\dn12 e}f\\par y{\\cf1\\super \\u9822?}\\par}",
        kDpi);
    ASSERT_FALSE(pages.printed.isNull());
    const QImage& painted = pages.painted;
    const QImage& printed = pages.printed;
    const auto paintedRows = RedRows(painted), printedRows = RedRows(printed);
    ASSERT_EQ(paintedRows.size(), 5u);  // the last in a fallback font (a chess knight)
    const auto rows = [](const std::vector<std::pair<int, int>>& runs) {
        std::string text;
        for (const auto& [top, bottom] : runs)
            text += std::to_string(top) + "-" + std::to_string(bottom) + " ";
        return text;
    };
    ASSERT_EQ(printedRows.size(), paintedRows.size())
        << "painted " << rows(paintedRows) << ", printed " << rows(printedRows);
    for (size_t i = 0; i < paintedRows.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_NEAR(printedRows[i].first, paintedRows[i].first, 1.5);
        EXPECT_NEAR(printedRows[i].second, paintedRows[i].second, 1.5);
    }
}

// The ink of each paragraph of a description: its dark pixels, and how far the ink of its upper
// half stands to the right of that of its lower half (a slanted text leans right).
struct Ink {
    int pixels = 0;
    double lean = 0;
};

std::vector<Ink> InkOfParagraphs(const QImage& image, int left, int top, int right) {
    std::vector<std::pair<int, int>> bands;  // rows with ink, in runs
    const auto dark = [&](int x, int y) {
        const QRgb p = image.pixel(x, y);
        return std::min({qRed(p), qGreen(p), qBlue(p)}) < 128;
    };
    for (int y = top; y < image.height(); ++y) {
        bool any = false;
        for (int x = left; x < right && !any; ++x) any = dark(x, y);
        if (!any) continue;
        if (!bands.empty() && bands.back().second == y - 1)
            bands.back().second = y;
        else
            bands.push_back({y, y});
    }
    std::vector<Ink> inks;
    for (const auto& [from, to] : bands) {
        Ink ink;
        double upper = 0, lower = 0;
        int upperCount = 0, lowerCount = 0;
        const int middle = (from + to) / 2;
        for (int y = from; y <= to; ++y)
            for (int x = left; x < right; ++x) {
                if (!dark(x, y)) continue;
                ++ink.pixels;
                (y < middle ? upper : lower) += x;
                ++(y < middle ? upperCount : lowerCount);
            }
        ink.lean = upperCount && lowerCount ? upper / upperCount - lower / lowerCount : 0;
        inks.push_back(ink);
    }
    return inks;
}

// Bold and italic asked of a face that has neither print as the painter draws them: slanted, and
// as bold as the font library makes it (here, as it is configured, not at all).
TEST_F(PdfTest, BoldAndItalicThatTheFaceLacksPrintAsThePainterDrawsThem) {
    constexpr int kDpi = 150;
    const Pages pages = PaintedAndPrinted(
        "styly",
        "{\\rtf1\\ansi\\deff0{\\fonttbl{\\f0\\fswiss Arial;}{\\f1 DejaVu Math TeX "
        "Gyre;}}\\fs48\\f1 pismo nad pismem\\par {\\b pismo nad pismem}\\par {\\i pismo "
        "nad pismem}\\par}",
        kDpi);
    ASSERT_FALSE(pages.printed.isNull());
    const QImage& painted = pages.painted;
    const QImage& printed = pages.printed;
    ASSERT_EQ(RunTool(QStringLiteral("pdffonts"), {pages.pdf}).count(QStringLiteral("DejaVuMath")),
              1)
        << "one face, whatever is asked of it";
    // The description's paragraphs, below the key and number, left of nothing else.
    const int top = static_cast<int>(30 * kDpi / 25.4), left = static_cast<int>(15 * kDpi / 25.4);
    const auto paintedInk = InkOfParagraphs(painted, left, top, painted.width());
    const auto printedInk = InkOfParagraphs(printed, left, top, printed.width());
    ASSERT_GE(paintedInk.size(), 3u);
    ASSERT_EQ(printedInk.size(), paintedInk.size());
    for (size_t i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        EXPECT_NEAR(printedInk[i].pixels, paintedInk[i].pixels, paintedInk[i].pixels / 10);
        EXPECT_NEAR(printedInk[i].lean, paintedInk[i].lean, 1.0);
    }
    // Proof that the painter slanted the italic.
    EXPECT_GT(paintedInk[2].lean, paintedInk[0].lean + 2);
}

TEST_F(PdfTest, PicturesReportHasFooterOnEveryPageButTheLast) {
    for (int i = 0; i < 7; ++i) Add(QStringLiteral("Klíč %1").arg(i), "popis", true);
    PicturesReportLayout layout(*cdsZB);
    const QString file = Write(layout.QuickRep1);

    EXPECT_TRUE(PdfInfo(file).contains(QRegularExpression(R"(Pages:\s+3\n)")));
    for (int page = 1; page <= 3; ++page) {
        const QString text = PdfText(file, page);
        EXPECT_EQ(text.contains(QStringLiteral("Strana : %1").arg(page)), page < 3)
            << "page " << page << ":\n"
            << text.toStdString();
    }
    const QString all = PdfText(file);
    for (int i = 0; i < 7; ++i) EXPECT_TRUE(all.contains(QStringLiteral("Klíč %1").arg(i)));
}

// Every text element stands where its layout puts it: the page margin plus its place on the band,
// or centred across the band.
TEST_F(PdfTest, TextElementsStandWhereTheLayoutsPlaceThem) {
    // Enough records for two pages of the pictures report, whose footer is not on the last.
    for (int i = 0; i < 20; ++i)
        Add(QStringLiteral("Klíč%1").arg(i), QStringLiteral("Popis%1 záznamu").arg(i), i == 0);
    KeysReportLayout keys(*cdsZB);
    keys.QuickRep1.title = QStringLiteral("Seznam klíčů databáze x.cds");
    EntriesReportLayout entries(*cdsZB);
    entries.QuickRep1.title = QStringLiteral("Databáze x.cds");
    PicturesReportLayout pictures(*cdsZB);
    const QString date = QStringLiteral("<date>");
    struct Place {
        report::Report* report;
        QString word;   // a pattern
        double left;    // from the page's left edge; NAN: see centre
        double centre;  // of the word, when it is centred on the band
    };
    constexpr double kKeysMargin = 10, kPicturesMargin = 12.7;
    const Place places[] = {
        {&keys.QuickRep1, "Seznam", kKeysMargin + 4.23, NAN},
        {&keys.QuickRep1, "Strana", kKeysMargin + 162.98, NAN},
        {&keys.QuickRep1, "1", kKeysMargin + 6.35, NAN},
        {&keys.QuickRep1, "Klíč0", kKeysMargin + 23.28, NAN},
        {&keys.QuickRep1, date, kKeysMargin + 167.22, NAN},
        {&entries.QuickRep1, "1", kKeysMargin, NAN},
        {&entries.QuickRep1, "Klíč0", kKeysMargin + 19.05, NAN},
        {&entries.QuickRep1, "Popis0", kKeysMargin + 8.47, NAN},
        {&entries.QuickRep1, date, kKeysMargin + 4.23, NAN},
        {&entries.QuickRep1, "Strana", kKeysMargin + 162.98, NAN},
        {&entries.QuickRep1, "x.cds", NAN, kKeysMargin + 189.97 / 2},
        {&pictures.QuickRep1, "Klíč1", NAN, kPicturesMargin + 184.68 / 2},
        {&pictures.QuickRep1, "Popis1", kPicturesMargin + 4.23, NAN},
        {&pictures.QuickRep1, date, kPicturesMargin + 2.12, NAN},
        {&pictures.QuickRep1, "Strana", kPicturesMargin + 158.75, NAN},
    };
    // Each report is written once, to a file of its own.
    std::map<report::Report*, QString> files;
    const auto fileOf = [&](report::Report& report) {
        QString& file = files[&report];
        if (file.isEmpty()) file = Write(report, QStringLiteral("%1.pdf").arg(files.size()));
        return file;
    };
    std::map<report::Report*, std::vector<Word>> pages;
    for (const Place& place : places) {
        SCOPED_TRACE(place.report->title.toStdString() + " " + place.word.toStdString());
        auto& words = pages[place.report];
        if (words.empty()) words = PdfWords(fileOf(*place.report), 1);
        auto found = place.word == date ? DateWord(words) : Find(words, place.word);
        ASSERT_TRUE(found.has_value());
        if (std::isnan(place.left)) {
            // A centred title is two words: its centre is that of both together.
            const auto first = place.report == &entries.QuickRep1 ? Find(words, "Databáze") : found;
            ASSERT_TRUE(first.has_value());
            EXPECT_NEAR((first->left + found->right) / 2, place.centre, 0.3);
        } else {
            EXPECT_NEAR(found->left, place.left, 0.3);
        }
    }
    // The keys report's title is 13 points against the 10 of the rest; the title is the layout's
    // only bold text.
    const auto& keysPage = pages[&keys.QuickRep1];
    const auto title = Find(keysPage, "Seznam"), number = Find(keysPage, "1");
    ASSERT_TRUE(title && number);
    EXPECT_NEAR((title->bottom - title->top) / (number->bottom - number->top), 1.3, 0.05);
    EXPECT_TRUE(RunTool(QStringLiteral("pdffonts"), {fileOf(keys.QuickRep1)}).contains("Bold"));
    EXPECT_FALSE(RunTool(QStringLiteral("pdffonts"), {fileOf(entries.QuickRep1)}).contains("Bold"));
}

// The rows and columns of a page image that hold the picture colour, as rectangles of
// millimetres, top to bottom.
std::vector<QRectF> PictureAreas(const QImage& page, double pixelsPerMm) {
    std::vector<QRectF> areas;
    int top = -1, left = page.width(), right = -1;
    for (int y = 0; y <= page.height(); ++y) {
        int rowLeft = page.width(), rowRight = -1;
        for (int x = 0; y < page.height() && x < page.width(); ++x) {
            const QColor c = page.pixelColor(x, y);
            if (c.red() < 40 && c.blue() < 40 && c.green() > 100 && c.green() < 160) {
                rowLeft = std::min(rowLeft, x);
                rowRight = x;
            }
        }
        if (rowRight >= 0) {
            if (top < 0) top = y;
            left = std::min(left, rowLeft);
            right = std::max(right, rowRight);
        } else if (top >= 0) {
            areas.emplace_back(left / pixelsPerMm, top / pixelsPerMm,
                               (right + 1 - left) / pixelsPerMm, (y - top) / pixelsPerMm);
            top = -1, left = page.width(), right = -1;
        }
    }
    return areas;
}

// A picture is shown at its natural size, centred in its box, and cut at the box's edges.
TEST_F(PdfTest, PicturesAreCentredInTheirBoxAtNaturalSizeAndCut) {
    const std::pair<int, int> sizes[] = {{40, 30}, {600, 30}};
    for (int i = 0; i < 2; ++i) {
        cdsZB->Append();
        cdsZB->FieldByName(db::kKeyField).SetAsString(QStringLiteral("k%1").arg(i).toStdString());
        cdsZB->FieldByName(db::kPictureField)
            .SetBytes(PictureValue(sizes[i].first, sizes[i].second));
        cdsZB->Post();
    }
    PicturesReportLayout layout(*cdsZB);
    const QString pdf = Write(layout.QuickRep1);
    constexpr int kDpi = 254;  // 10 pixels a millimetre
    RunTool(QStringLiteral("pdftoppm"),
            {QStringLiteral("-r"), QString::number(kDpi), QStringLiteral("-f"), QStringLiteral("1"),
             QStringLiteral("-l"), QStringLiteral("1"), QStringLiteral("-png"),
             QStringLiteral("-singlefile"), pdf, dir.filePath(QStringLiteral("page"))});
    const QImage page(dir.filePath(QStringLiteral("page.png")));
    ASSERT_FALSE(page.isNull());
    const auto areas = PictureAreas(page, kDpi / 25.4);
    ASSERT_EQ(areas.size(), 2u);
    const double boxLeft = 12.7 + 69.85, boxWidth = 46.83, mmPerPixel = 25.4 / report::PictureDpi();
    const double tolerance = 0.2;
    for (int i = 0; i < 2; ++i) {
        SCOPED_TRACE(i);
        EXPECT_NEAR(areas[i].center().x(), boxLeft + boxWidth / 2, tolerance);
        EXPECT_NEAR(areas[i].width(), std::min(boxWidth, sizes[i].first * mmPerPixel), tolerance);
        EXPECT_NEAR(areas[i].height(), sizes[i].second * mmPerPixel, tolerance);
    }
}

// A picture goes into the PDF pixel for pixel: a sharp bitmap of many colours comes back out of
// the file unchanged.
TEST_F(PdfTest, PicturesAreWrittenLosslessly) {
    QImage bitmap(120, 90, QImage::Format_RGB32);
    for (int y = 0; y < bitmap.height(); ++y)
        for (int x = 0; x < bitmap.width(); ++x)
            bitmap.setPixel(
                x, y,
                qRgb((x * 37 + y * 11) % 256, (x ^ y) * 5 % 256, (x / 3 + y / 2) % 2 ? 255 : 0));
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    bitmap.save(&buffer, "BMP");
    cdsZB->Append();
    cdsZB->FieldByName(db::kKeyField).SetAsString("obraz");
    cdsZB->FieldByName(db::kPictureField).SetBytes(db::MakePictureValue(bytes.toStdString()));
    cdsZB->Post();
    PicturesReportLayout layout(*cdsZB);
    const QString pdf = Write(layout.QuickRep1);
    RunTool(QStringLiteral("pdfimages"),
            {QStringLiteral("-png"), pdf, dir.filePath(QStringLiteral("image"))});
    const QImage back(dir.filePath(QStringLiteral("image-000.png")));
    ASSERT_EQ(back.size(), bitmap.size());
    int changed = 0;
    for (int y = 0; y < bitmap.height(); ++y)
        for (int x = 0; x < bitmap.width(); ++x) changed += back.pixel(x, y) != bitmap.pixel(x, y);
    EXPECT_EQ(changed, 0);
}

TEST_F(PdfTest, AnUnwritableTargetFailsAndLeavesNoFile) {
    Add("Alfa");
    KeysReportLayout layout(*cdsZB);
    const auto plan = report::LayOut(layout.QuickRep1).value();
    const QString file = dir.filePath(QStringLiteral("missing/report.pdf"));
    EXPECT_THROW(report::WritePdf(layout.QuickRep1, plan, file), std::runtime_error);
    EXPECT_FALSE(QFile::exists(file));
}

}  // namespace
