// PDFs of the three layouts through the paint pass, read back with pdftotext and pdfinfo.
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>

#include "ReportFixture.h"
#include "Unit5Layout.h"
#include "Unit6Layout.h"
#include "Unit7Layout.h"
#include "report/LayoutPass.h"
#include "report/PdfOutput.h"

namespace {

QString Run(const QString& program, const QStringList& arguments) {
    QProcess process;
    process.start(program, arguments);
    if (!process.waitForFinished(30000) || process.exitStatus() != QProcess::NormalExit ||
        process.exitCode() != 0) {
        ADD_FAILURE() << program.toStdString() << " failed (poppler-utils installed?): "
                      << process.readAllStandardError().toStdString();
        return {};
    }
    return QString::fromUtf8(process.readAllStandardOutput());
}

// The text of page `page` (from 1; 0: all pages) with the layout kept.
QString PdfText(const QString& file, int page = 0) {
    QStringList arguments{QStringLiteral("-layout"), QStringLiteral("-enc"),
                          QStringLiteral("UTF-8")};
    if (page > 0)
        arguments << QStringLiteral("-f") << QString::number(page) << QStringLiteral("-l")
                  << QString::number(page);
    return Run(QStringLiteral("pdftotext"), arguments << file << QStringLiteral("-"));
}

QString PdfInfo(const QString& file) {
    return Run(QStringLiteral("pdfinfo"), {file});
}

class PdfTest : public ReportTest {
  protected:
    QString Write(report::Report& report) {
        const QString file = dir.filePath(QStringLiteral("report.pdf"));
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

TEST_F(PdfTest, AnUnwritableTargetFailsAndLeavesNoFile) {
    Add("Alfa");
    KeysReportLayout layout(*cdsZB);
    const auto plan = report::LayOut(layout.QuickRep1).value();
    const QString file = dir.filePath(QStringLiteral("missing/report.pdf"));
    EXPECT_THROW(report::WritePdf(layout.QuickRep1, plan, file), std::runtime_error);
    EXPECT_FALSE(QFile::exists(file));
}

}  // namespace
