// Reports laid out and written as PDFs in one pass, as cdstool writes them: the same PDF as a plan
// and its pages written afterwards, and a stop, an empty report or a failed write leaves nothing.
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <stdexcept>

#include "PdfContents.h"
#include "ReportFixture.h"
#include "Unit5Layout.h"
#include "Unit7Layout.h"
#include "report/LayoutPass.h"
#include "report/PdfOutput.h"
#include "report/PdfPass.h"

namespace {

class PdfPassTest : public ReportTest {
  protected:
    PdfPassTest() { AddDozenPages(); }

    QStringList Files() const { return QDir(dir.path()).entryList(QDir::Files | QDir::Hidden); }

    QTemporaryDir dir;
};

TEST_F(PdfPassTest, OnePassWritesWhatAPlanAndItsPagesWrittenAfterwardsDo) {
    EntriesReportLayout entries(*cdsZB);
    entries.QuickRep1.title = QStringLiteral("Databáze příklad.cds");
    PicturesReportLayout pictures(*cdsZB);
    for (report::Report* report : {&entries.QuickRep1, &pictures.QuickRep1}) {
        SCOPED_TRACE(report->title.toStdString());
        const QString onePass = dir.filePath(QStringLiteral("one-pass.pdf"));
        const auto plan = report::LayOutAsPdf(*report, onePass);
        ASSERT_TRUE(plan.has_value());
        const report::PagePlan afterwards = report::LayOut(*report).value();
        ASSERT_EQ(plan->pages.size(), afterwards.pages.size());
        ASSERT_GE(plan->pages.size(), 8u);
        for (size_t i = 0; i < afterwards.pages.size(); ++i)
            EXPECT_EQ(BandsOf(plan->pages[i]), BandsOf(afterwards.pages[i])) << "page " << i + 1;
        const QString planned = dir.filePath(QStringLiteral("planned.pdf"));
        report::WritePdf(*report, afterwards, planned);
        const PdfContents inOnePass = WithoutTimes(ReadPdf(onePass));
        const PdfContents fromThePlan = WithoutTimes(ReadPdf(planned));
        EXPECT_TRUE(inOnePass == fromThePlan) << Difference(inOnePass, fromThePlan).toStdString();
        EXPECT_FALSE(inOnePass.words.isEmpty());
        EXPECT_EQ(inOnePass.fontObjects, fromThePlan.fontObjects);
    }
}

TEST_F(PdfPassTest, AStoppedPassLeavesTheFileItWasToReplaceAsItWas) {
    EntriesReportLayout layout(*cdsZB);
    const QString file = dir.filePath(QStringLiteral("sestava.pdf"));
    {
        QFile old(file);
        ASSERT_TRUE(old.open(QIODevice::WriteOnly));
        old.write("stary obsah");
    }
    int calls = 0;
    EXPECT_FALSE(report::LayOutAsPdf(layout.QuickRep1, file, {}, [&](int64_t, int64_t) {
                     return ++calls < 20;
                 }).has_value());
    EXPECT_EQ(calls, 20);
    QFile old(file);
    ASSERT_TRUE(old.open(QIODevice::ReadOnly));
    EXPECT_EQ(old.readAll(), QByteArray("stary obsah"));
    EXPECT_EQ(Files(), QStringList{QStringLiteral("sestava.pdf")});
}

// The file outgrows the process's file size limit while the writer threads write pages: the
// failure comes out of the pass with the file's name, and no file is left.
TEST_F(PdfPassTest, AFailedWriteNamesTheFileAndLeavesNothing) {
    EntriesReportLayout layout(*cdsZB);
    const QString file = dir.filePath(QStringLiteral("sestava.pdf"));
    // Well below the pages the writers write.
    const std::string message =
        FailureBeyondFileSize(2048, [&] { report::LayOutAsPdf(layout.QuickRep1, file); });
    EXPECT_NE(message.find("Cannot write file " + file.toStdString()), std::string::npos)
        << message;
    EXPECT_EQ(Files(), QStringList());
}

// A report without pages (the pictures report of an empty collection) writes no file.
TEST_F(ReportTest, AOnePassReportWithoutPagesWritesNoFile) {
    PicturesReportLayout layout(*cdsZB);
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("obrazky.pdf"));
    const auto plan = report::LayOutAsPdf(layout.QuickRep1, file);
    ASSERT_TRUE(plan.has_value());
    EXPECT_TRUE(plan->pages.empty());
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList());
}

}  // namespace
