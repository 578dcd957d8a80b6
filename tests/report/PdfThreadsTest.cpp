// PDFs whose pages are painted on several threads at once: read back with poppler's tools, they
// hold what one writer gives, and a stop or a failure leaves nothing behind.
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <algorithm>
#include <atomic>
#include <chrono>
#include <set>
#include <stdexcept>
#include <thread>
#include <vector>

#include "PdfContents.h"
#include "ReportFixture.h"
#include "Unit5Layout.h"
#include "Unit7Layout.h"
#include "report/LayoutPass.h"
#include "report/PdfOutput.h"
#include "report/PdfParts.h"
#include "report/WorkerThreads.h"

namespace {

class PdfThreadsTest : public ReportTest {
  protected:
    PdfThreadsTest() {
        AddDozenPages();
        qputenv("TMPDIR", temporary.path().toUtf8());
    }
    ~PdfThreadsTest() override { qunsetenv("TMPDIR"); }

    QStringList LeftInTemporary() const {
        return QDir(temporary.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot);
    }

    QTemporaryDir dir, temporary;
};

TEST(PdfPartsTest, PagesSplitIntoEvenPartsOfTheLeastSizeUpToTheMost) {
    EXPECT_EQ(report::PartStarts(10, 3), (std::vector<int>{0, 3, 6}));
    EXPECT_EQ(report::PartStarts(11, 5), (std::vector<int>{0, 5}));
    EXPECT_EQ(report::PartStarts(4, 48), (std::vector<int>{0}));
    EXPECT_EQ(report::PartStarts(0, 48), (std::vector<int>{0}));
    const std::vector<int> many = report::PartStarts(21000, 48);
    ASSERT_EQ(many.size(), size_t(report::kMostParts));
    for (size_t i = 1; i < many.size(); ++i) {
        EXPECT_GE(many[i] - many[i - 1], 21000 / report::kMostParts);
        EXPECT_LE(many[i] - many[i - 1], 21000 / report::kMostParts + 1);
    }
}

// The same plan written by one writer and in parts on several threads: the same pages, words at
// the same places, the same pictures byte for byte, fonts, page size, title and creator; and the
// parts split alike for any number of threads.
TEST_F(PdfThreadsTest, PartsWrittenOnThreadsReadBackAsOneWritersPdf) {
    EntriesReportLayout entries(*cdsZB);
    entries.QuickRep1.title = QStringLiteral("Databáze příklad.cds");
    PicturesReportLayout pictures(*cdsZB);
    for (report::Report* report : {&entries.QuickRep1, &pictures.QuickRep1}) {
        SCOPED_TRACE(report->title.toStdString());
        const report::PagePlan plan = report::LayOut(*report).value();
        ASSERT_GE(plan.pages.size(), 8u);
        const QString one = dir.filePath(QStringLiteral("one.pdf"));
        report::WritePdf(*report, plan, one, QStringLiteral("Sestava"), {}, {0, 2});
        const PdfContents alone = ReadPdf(one);
        EXPECT_EQ(alone.fontObjects, static_cast<int>(alone.fonts.size()));
        ASSERT_FALSE(alone.words.isEmpty());
        EXPECT_TRUE(alone.info.contains(QStringLiteral("Title: Sestava")))
            << alone.info.join(u'\n').toStdString();
        if (report == &pictures.QuickRep1) {
            EXPECT_EQ(alone.images.size(), 11);
        }
        const report::PdfWriting ways[] = {{1, 2}, {3, 2}, {7, 2}, {2, 3}};
        for (const report::PdfWriting& way : ways) {
            SCOPED_TRACE(testing::Message()
                         << way.threads << " threads, parts of " << way.leastPagesPerPart);
            const QString parts = dir.filePath(QStringLiteral("parts.pdf"));
            ASSERT_TRUE(report::WritePdf(*report, plan, parts, QStringLiteral("Sestava"), {}, way));
            const PdfContents joined = ReadPdf(parts);
            EXPECT_TRUE(joined == alone) << Difference(joined, alone).toStdString();
            // Each face once, with the glyphs that every thread drew.
            EXPECT_EQ(joined.fontObjects, alone.fontObjects);
            EXPECT_EQ(LeftInTemporary(), QStringList());
        }
    }
}

// The progress comes on the calling thread, from page 0 up to all pages; stopped while pages are
// painted or once they are, the PDF is not written, the file it was to replace stays and nothing
// is left behind.
TEST_F(PdfThreadsTest, AStopWhilePaintingLeavesNoFileAndNothingBehind) {
    EntriesReportLayout layout(*cdsZB);
    const report::PagePlan plan = report::LayOut(layout.QuickRep1).value();
    const int total = static_cast<int>(plan.pages.size());
    const QString file = dir.filePath(QStringLiteral("sestava.pdf"));
    const auto oldContent = [&] {
        QFile old(file);
        return old.open(QIODevice::ReadOnly) ? old.readAll() : QByteArray();
    };
    {
        QFile old(file);
        ASSERT_TRUE(old.open(QIODevice::WriteOnly));
        old.write("stary obsah");
    }
    struct Way {
        const char* name;
        std::function<bool(int done, int calls)> goOn;
    };
    const Way ways[] = {
        {"at the first call after the start", [](int, int calls) { return calls < 2; }},
        {"once all pages are painted", [&](int done, int) { return done < total; }},
    };
    for (const Way& way : ways) {
        SCOPED_TRACE(way.name);
        std::vector<int> seen;
        bool elsewhere = false;
        const auto caller = std::this_thread::get_id();
        const bool written =
            report::WritePdf(layout.QuickRep1, plan, file, {},
                             [&](int done, int all) {
                                 elsewhere |= std::this_thread::get_id() != caller;
                                 EXPECT_EQ(all, total);
                                 seen.push_back(done);
                                 return way.goOn(done, static_cast<int>(seen.size()));
                             },
                             {3, 2});
        EXPECT_FALSE(written);
        EXPECT_FALSE(elsewhere);
        ASSERT_FALSE(seen.empty());
        EXPECT_EQ(seen.front(), 0);
        EXPECT_TRUE(std::is_sorted(seen.begin(), seen.end()));
        EXPECT_EQ(oldContent(), QByteArray("stary obsah"));
        EXPECT_EQ(LeftInTemporary(), QStringList());
        EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden),
                  QStringList{QStringLiteral("sestava.pdf")});
    }
    // Not stopped, the last call has every page written.
    std::vector<int> seen;
    EXPECT_TRUE(report::WritePdf(layout.QuickRep1, plan, file, {},
                                 [&](int done, int) {
                                     seen.push_back(done);
                                     return true;
                                 },
                                 {3, 2}));
    EXPECT_EQ(seen.back(), total);
    EXPECT_TRUE(oldContent().startsWith("%PDF-"));
}

// A write that fails while workers paint (here: the file outgrows the process's file size limit)
// ends the writing with a message naming the file, and leaves neither it nor a temporary file.
TEST_F(PdfThreadsTest, AFailedWriteOnAWorkerNamesTheFileAndLeavesNothing) {
    EntriesReportLayout layout(*cdsZB);
    const report::PagePlan plan = report::LayOut(layout.QuickRep1).value();
    const QString file = dir.filePath(QStringLiteral("sestava.pdf"));
    // Well below the pages the writers write.
    const std::string message = FailureBeyondFileSize(2048, [&] {
        report::WritePdf(layout.QuickRep1, plan, file, {}, {}, {3, 2});
    });
    EXPECT_NE(message.find("Cannot write file " + file.toStdString()), std::string::npos)
        << message;
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList());
    EXPECT_EQ(LeftInTemporary(), QStringList());
}

// A worker's failure ends the others and comes out on the calling thread; a stop asked by the
// calling thread reaches every worker.
TEST(WorkerThreadsTest, AFailureOrAStopEndsEveryWorker) {
    std::atomic<int> ended = 0;
    const auto waitForStop = [&](const std::atomic<bool>& stop) {
        while (!stop) std::this_thread::sleep_for(std::chrono::milliseconds(1));
        ++ended;
    };
    EXPECT_THROW(report::RunOnWorkers(
                     4,
                     [&](unsigned index, const std::atomic<bool>& stop) {
                         if (index == 2) throw std::runtime_error("chyba");
                         waitForStop(stop);
                     },
                     [] { return true; }),
                 std::runtime_error);
    EXPECT_EQ(ended, 3);
    ended = 0;
    int ticks = 0;
    EXPECT_FALSE(report::RunOnWorkers(
        3, [&](unsigned, const std::atomic<bool>& stop) { waitForStop(stop); },
        [&] { return ++ticks < 3; }));
    EXPECT_EQ(ended, 3);
    EXPECT_EQ(ticks, 3);
    EXPECT_TRUE(report::RunOnWorkers(
        2, [](unsigned, const std::atomic<bool>&) {}, [] { return true; }));
}

}  // namespace
