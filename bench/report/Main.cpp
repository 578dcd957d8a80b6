// The report engine over a large collection: the layout passes of the three reports, PDFs of
// them, the paint of a page as the preview shows it, and a PDF of one very long description.
//
//   zb_bench_report [--entries N | --collection FILE] [--out FILE]
//
// Without --collection, N entries of the bench data (default 100 000) are posted into the store
// first. Prints one Markdown table; --out appends it to FILE.
#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QTemporaryDir>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iomanip>
#include <iostream>
#include <sstream>
#include <string>

#include "Unit5Layout.h"
#include "Unit6Layout.h"
#include "Unit7Layout.h"
#include "data/Entries.h"
#include "db/BuiltInSchema.h"
#include "measure/Stats.h"
#include "report/LayoutPass.h"
#include "report/PagePainter.h"
#include "report/PdfOutput.h"
#include "sides/StoreSide.h"

namespace {

using Clock = std::chrono::steady_clock;

struct Timing {
    double seconds;     // wall clock, which the targets judge
    double cpuSeconds;  // this process's processor time: the figure a busy machine distorts less
};

Timing Seconds(const std::function<void()>& work) {
    const auto start = Clock::now();
    const double cpuStart = bench::processCpuSeconds();
    work();
    return {std::chrono::duration<double>(Clock::now() - start).count(),
            bench::processCpuSeconds() - cpuStart};
}

struct Row {
    std::string what;
    Timing time;
    double target;  // 0: none
    std::string detail;
};

std::string Table(const std::vector<Row>& rows, int64_t records) {
    std::ostringstream out;
    out << "| measurement (" << records
        << " entries) | time | processor time | target | result | detail |\n"
        << "| --- | ---: | ---: | ---: | --- | --- |\n";
    for (const Row& row : rows) {
        const std::string result = row.target <= 0                  ? "-"
                                   : row.time.seconds <= row.target ? "met"
                                                                    : "MISSED";
        out << "| " << row.what << " | " << std::fixed << std::setprecision(2) << row.time.seconds
            << " s | " << row.time.cpuSeconds << " s | "
            << (row.target > 0 ? "<= " + std::to_string(int(row.target)) + " s" : "-") << " | "
            << result << " | " << row.detail << " |\n";
    }
    return out.str();
}

int Run(int argc, char** argv) {
    size_t entries = 100000;
    std::string collection;
    std::string outFile;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--entries" && i + 1 < argc) {
            entries = std::stoul(argv[++i]);
        } else if (arg == "--collection" && i + 1 < argc) {
            collection = argv[++i];
        } else if (arg == "--out" && i + 1 < argc) {
            outFile = argv[++i];
        } else {
            std::cerr << "usage: zb_bench_report [--entries N | --collection FILE] [--out FILE]\n";
            return 2;
        }
    }
    QTemporaryDir scratch;
    if (!scratch.isValid()) throw std::runtime_error("no scratch folder");
    bench::StoreSide side(scratch.filePath("registry").toStdString());
    if (!collection.empty()) {
        side.load(collection);
    } else {
        side.openEmpty();
        std::cerr << "posting " << entries << " entries...\n";
        for (const bench::Entry& entry : bench::generateEntries(entries)) side.post(entry);
    }
    db::ClientDataSet& store = side.store();
    const int64_t records = store.RecordCount();

    std::vector<Row> rows;
    KeysReportLayout keys(store);
    keys.QuickRep1.title = QStringLiteral("Seznam klíčů databáze bench.cds");
    report::PagePlan keysPlan;
    rows.push_back({"layout pass, keys report",
                    Seconds([&] { keysPlan = *report::LayOut(keys.QuickRep1); }), 3,
                    std::to_string(keysPlan.pages.size()) + " pages"});

    const QString pdf = scratch.filePath("keys.pdf");
    rows.push_back(
        {"PDF of the keys report (layout pass and writing)",
         Seconds([&] { report::WritePdf(keys.QuickRep1, *report::LayOut(keys.QuickRep1), pdf); }),
         10, std::to_string(std::filesystem::file_size(pdf.toStdString()) / 1024) + " KiB"});

    EntriesReportLayout entriesReport(store);
    entriesReport.QuickRep1.title = QStringLiteral("Databáze bench.cds");
    report::PagePlan entriesPlan;
    rows.push_back({"layout pass, entries report",
                    Seconds([&] { entriesPlan = *report::LayOut(entriesReport.QuickRep1); }), 30,
                    std::to_string(entriesPlan.pages.size()) + " pages"});

    // The preview paints the page it shows, at 100 % on a 96 dpi screen.
    const double pxPerMm = 96 / 25.4;
    QImage page(int(210 * pxPerMm), int(297 * pxPerMm), QImage::Format_RGB32);
    const int middle = static_cast<int>(entriesPlan.pages.size() / 2);
    rows.push_back({"first page of the entries report in the preview", Seconds([&] {
                        QPainter painter(&page);
                        report::PaintPage(entriesReport.QuickRep1, entriesPlan, 0, painter,
                                          pxPerMm);
                    }),
                    1, "page 1"});
    rows.push_back({"a page from the middle of the entries report", Seconds([&] {
                        QPainter painter(&page);
                        report::PaintPage(entriesReport.QuickRep1, entriesPlan, middle, painter,
                                          pxPerMm);
                    }),
                    1, "page " + std::to_string(middle + 1)});

    PicturesReportLayout picturesReport(store);
    report::PagePlan picturesPlan;
    rows.push_back({"layout pass, pictures report",
                    Seconds([&] { picturesPlan = *report::LayOut(picturesReport.QuickRep1); }), 3,
                    std::to_string(picturesPlan.pages.size()) + " pages"});

    // What cdstool report does: a layout pass and every page written, the pages painted on the
    // spare cores; and the same on the calling thread alone, as a machine without them does.
    const auto pdfRow = [&](const std::string& what, report::Report& report, const QString& name,
                            const report::PdfWriting& writing, double target) {
        const QString file = scratch.filePath(name);
        const Timing time = Seconds(
            [&] { report::WritePdf(report, *report::LayOut(report), file, {}, {}, writing); });
        rows.push_back(
            {what, time, target,
             std::to_string(std::filesystem::file_size(file.toStdString()) / 1024) + " KiB"});
        QFile::remove(file);
    };
    const report::PdfWriting oneWriter{0};
    pdfRow("PDF of the entries report (layout pass and writing)", entriesReport.QuickRep1,
           "entries.pdf", {}, 6);
    pdfRow("PDF of the entries report, written on one thread", entriesReport.QuickRep1,
           "entries-one.pdf", oneWriter, 0);
    pdfRow("PDF of the pictures report (layout pass and writing)", picturesReport.QuickRep1,
           "pictures.pdf", {}, 6);
    pdfRow("PDF of the pictures report, written on one thread", picturesReport.QuickRep1,
           "pictures-one.pdf", oneWriter, 0);

    // One description of 25 000 empty paragraphs over some 400 pages: each page costs what is on
    // it, not the whole text again.
    {
        QTemporaryDir longScratch;
        bench::StoreSide longSide(longScratch.filePath("registry").toStdString());
        longSide.openEmpty();
        db::ClientDataSet& longStore = longSide.store();
        longStore.Append();
        longStore.FieldByName(db::kKeyField).SetAsString("dlouhy");
        std::string rtf = "{\\rtf1\\ansi ";
        for (int i = 0; i < 25000; ++i) rtf += "\\par ";
        longStore.FieldByName(db::kDescriptionField).SetBytes(rtf + "konec}");
        longStore.Post();
        EntriesReportLayout longReport(longStore);
        const QString longPdf = longScratch.filePath("long.pdf");
        report::PagePlan longPlan;
        rows.push_back({"PDF of one description of 25 000 empty paragraphs", Seconds([&] {
                            longPlan = *report::LayOut(longReport.QuickRep1);
                            report::WritePdf(longReport.QuickRep1, longPlan, longPdf);
                        }),
                        0, std::to_string(longPlan.pages.size()) + " pages"});
    }

    const std::string table = Table(rows, records);
    std::cout << table;
    if (!outFile.empty()) {
        std::ofstream out(outFile, std::ios::app);
        out << "\n" << table;
    }
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    try {
        if (!std::getenv("QT_QPA_PLATFORM")) ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
        int qtArgc = 1;
        QGuiApplication app(qtArgc, argv);
        return Run(argc, argv);
    } catch (const std::exception& e) {
        std::cerr << "zb_bench_report: " << e.what() << "\n";
        return 1;
    }
}
