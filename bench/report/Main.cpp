// The report engine over a large collection: the layout passes of the three reports, PDFs of
// them, the paint of a page as the preview shows it, and a PDF of one very long description.
//
//   zb_bench_report [--entries N | --collection FILE] [--out FILE]
//   zb_bench_report --libreoffice --collection FILE [--out FILE]
//
// Without --collection, N entries of the bench data (default 100 000) are posted into the store
// first. Prints one Markdown table; --out appends it to FILE. With --libreoffice it only compares
// `cdstool report FILE entries` with LibreOffice Writer converting the same entries, written as
// one RTF document (the number and key in bold, then the description), to PDF.
#include <sys/resource.h>

#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iomanip>
#include <iostream>
#include <sstream>
#include <string>
#include <tuple>

#include "Unit5Layout.h"
#include "Unit6Layout.h"
#include "Unit7Layout.h"
#include "data/Entries.h"
#include "db/BuiltInSchema.h"
#include "measure/Stats.h"
#include "report/LayoutPass.h"
#include "report/PagePainter.h"
#include "report/PdfOutput.h"
#include "report/PdfPass.h"
#include "sides/StoreSide.h"

namespace {

using Clock = std::chrono::steady_clock;

struct Timing {
    double seconds;     // wall clock, which the targets judge
    double cpuSeconds;  // this process's processor time: the figure a busy machine distorts less
};

// Runs work once. The braced return is evaluated left to right, so the wall clock is read before
// the processor time. Work spread over threads can give more processor time than wall time.
Timing Seconds(const std::function<void()>& work) {
    const auto start = Clock::now();
    const double cpuStart = bench::processCpuSeconds();
    work();
    return {std::chrono::duration<double>(Clock::now() - start).count(),
            bench::processCpuSeconds() - cpuStart};
}

// Built from braced lists in this field order, which the language evaluates left to right: detail
// may therefore read what the timed work has just produced.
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
        // Judged by the unrounded wall time: 3.004 s against a target of 3 prints as 3.00 s and
        // still counts as MISSED.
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

// Processor time of the children that ended so far.
double ChildrenCpuSeconds() {
    rusage usage{};
    getrusage(RUSAGE_CHILDREN, &usage);
    const auto seconds = [](const timeval& t) {
        return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_usec) * 1e-6;
    };
    return seconds(usage.ru_utime) + seconds(usage.ru_stime);
}

// Runs a program to its end; its wall clock and processor time.
Timing RunProgram(const QString& program, const QStringList& arguments) {
    const auto start = Clock::now();
    const double cpuStart = ChildrenCpuSeconds();
    QProcess process;
    process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    process.start(program, arguments);
    if (!process.waitForFinished(-1) || process.exitStatus() != QProcess::NormalExit ||
        process.exitCode() != 0)
        throw std::runtime_error(program.toStdString() + " failed");
    return {std::chrono::duration<double>(Clock::now() - start).count(),
            ChildrenCpuSeconds() - cpuStart};
}

// `bytes` (Windows-1250) as RTF text.
void AppendRtfText(std::string& rtf, std::string_view bytes) {
    static constexpr char kHex[] = "0123456789abcdef";
    for (const char c : bytes) {
        const auto byte = static_cast<unsigned char>(c);
        if (c == '\\' || c == '{' || c == '}') {
            rtf += '\\';
            rtf += c;
        } else if (byte >= 0x80) {
            rtf += "\\'";
            rtf += kHex[byte >> 4];
            rtf += kHex[byte & 15];
        } else {
            rtf += c;
        }
    }
}

// Where the body of a stored RTF description begins: after the font and colour tables.
size_t RtfBodyStart(std::string_view rtf) {
    size_t at = rtf.find("{\\colortbl");
    if (at == std::string_view::npos) at = rtf.find("{\\fonttbl");
    if (at == std::string_view::npos) return std::string_view::npos;
    for (int depth = 0; at < rtf.size(); ++at) {
        if (rtf[at] == '{') ++depth;
        if (rtf[at] == '}' && --depth == 0) return at + 1;
    }
    return std::string_view::npos;
}

// The entries report's text as one RTF document: each entry's number and key in bold, then its
// description with its own formatting, under the font and colour tables of the first.
std::string EntriesAsOneRtf(db::ClientDataSet& store) {
    const int keyField = store.FieldByName(db::kKeyField).Index();
    const int textField = store.FieldByName(db::kDescriptionField).Index();
    std::string rtf, header;
    for (int64_t record = 0; record < store.RecordCount(); ++record) {
        const std::string_view text = store.ValueViewAt(record, textField);
        const size_t body = text.starts_with("{\\rtf") ? RtfBodyStart(text) : std::string::npos;
        if (header.empty() && body != std::string::npos) header = text.substr(0, body);
        rtf += "{\\pard\\plain\\f0\\fs20\\b ";
        AppendRtfText(rtf, std::to_string(record + 1) + "  ");
        AppendRtfText(rtf, store.ValueViewAt(record, keyField));
        rtf += "\\b0\\par}\r\n{";
        // A stored description ends its last paragraph itself.
        if (body != std::string::npos) {
            const size_t end = text.rfind('}');
            rtf += text.substr(body, end > body ? end - body : 0);
            rtf += "}\r\n";
        } else {
            AppendRtfText(rtf, text);
            rtf += "\\par}\r\n";
        }
    }
    if (header.empty()) header = "{\\rtf1\\ansi\\ansicpg1250\\deff0{\\fonttbl{\\f0 Arial;}}";
    return header + "\r\n" + rtf + "}\r\n";
}

// `cdstool report FILE entries` beside LibreOffice Writer making a PDF of the same entries.
std::vector<Row> CompareWithLibreOffice(db::ClientDataSet& store, const std::string& collection,
                                        const QTemporaryDir& scratch) {
    std::vector<Row> rows;
    // The bench programs stand in their own folder beside the program folder.
    const QString cdstool =
        QCoreApplication::applicationDirPath() + QStringLiteral("/../bin/cdstool");
    const QString pdf = scratch.filePath(QStringLiteral("entries.pdf"));
    rows.push_back(
        {"cdstool report FILE entries OUT.pdf",
         RunProgram(cdstool, {QStringLiteral("report"), QString::fromStdString(collection),
                              QStringLiteral("entries"), pdf}),
         0, std::to_string(std::filesystem::file_size(pdf.toStdString()) / 1024) + " KiB"});
    const QString soffice = QStandardPaths::findExecutable(QStringLiteral("soffice"));
    if (soffice.isEmpty()) {
        std::cerr << "zb_bench_report: soffice not found (Debian libreoffice-writer-nogui): "
                     "LibreOffice left out\n";
        return rows;
    }
    const QString rtf = scratch.filePath(QStringLiteral("entries.rtf"));
    {
        std::ofstream out(rtf.toStdString(), std::ios::binary);
        out << EntriesAsOneRtf(store);
    }
    const QString profile =
        QStringLiteral("-env:UserInstallation=file://") + scratch.filePath(QStringLiteral("lo"));
    const QStringList convert{profile,
                              QStringLiteral("--headless"),
                              QStringLiteral("--convert-to"),
                              QStringLiteral("pdf"),
                              QStringLiteral("--outdir"),
                              scratch.filePath(QStringLiteral("lo-out"))};
    // Its first start makes the profile: not part of converting a document.
    const QString tiny = scratch.filePath(QStringLiteral("tiny.rtf"));
    std::ofstream(tiny.toStdString()) << "{\\rtf1 x}";
    RunProgram(soffice, QStringList(convert) << tiny);
    const QString converted = scratch.filePath(QStringLiteral("lo-out/entries.pdf"));
    rows.push_back(
        {"LibreOffice Writer, the same entries as one RTF to PDF",
         RunProgram(soffice, QStringList(convert) << rtf), 0,
         std::to_string(std::filesystem::file_size(converted.toStdString()) / 1024) + " KiB"});
    std::ostringstream ratio;
    ratio << "; " << std::fixed << std::setprecision(2)
          << rows[0].time.seconds / rows[1].time.seconds << "x LibreOffice's time (target 0.10x)";
    rows[0].detail += ratio.str();
    return rows;
}

int Run(int argc, char** argv) {
    size_t entries = 100000;
    std::string collection;
    std::string outFile;
    bool libreOffice = false;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--libreoffice") {
            libreOffice = true;
        } else if (arg == "--entries" && i + 1 < argc) {
            entries = std::stoul(argv[++i]);
        } else if (arg == "--collection" && i + 1 < argc) {
            collection = argv[++i];
        } else if (arg == "--out" && i + 1 < argc) {
            outFile = argv[++i];
        } else {
            std::cerr << "usage: zb_bench_report [--entries N | --collection FILE] [--out FILE]\n"
                         "       zb_bench_report --libreoffice --collection FILE [--out FILE]\n";
            return 2;
        }
    }
    if (libreOffice && collection.empty()) {
        std::cerr << "zb_bench_report: --libreoffice needs --collection FILE\n";
        return 2;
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

    const auto print = [&](const std::vector<Row>& rows) {
        const std::string table = Table(rows, records);
        std::cout << table;
        if (!outFile.empty()) {
            std::ofstream out(outFile, std::ios::app);
            out << "\n" << table;
        }
    };
    if (libreOffice) {
        print(CompareWithLibreOffice(store, collection, scratch));
        return 0;
    }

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
                    Seconds([&] { entriesPlan = *report::LayOut(entriesReport.QuickRep1); }), 3,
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

    // What cdstool report does: one pass that lays out and writes every page; what "Uložit jako
    // PDF..." does from the preview's plan; and that on the calling thread alone, as a machine
    // without spare cores does.
    const auto pdfRow = [&](const std::string& what, const QString& name, double target,
                            const std::function<void(const QString&)>& write) {
        const QString file = scratch.filePath(name);
        const Timing time = Seconds([&] { write(file); });
        rows.push_back(
            {what, time, target,
             std::to_string(std::filesystem::file_size(file.toStdString()) / 1024) + " KiB"});
        QFile::remove(file);
    };
    const report::PdfWriting oneWriter{0};
    for (const auto& [name, report, plan] :
         {std::tuple{std::string("entries"), &entriesReport.QuickRep1, &entriesPlan},
          std::tuple{std::string("pictures"), &picturesReport.QuickRep1, &picturesPlan}}) {
        pdfRow("PDF of the " + name + " report in one pass (cdstool report)",
               QString::fromStdString(name + ".pdf"), 6,
               [&](const QString& file) { report::LayOutAsPdf(*report, file); });
        pdfRow("PDF of the " + name + " report from the preview's plan",
               QString::fromStdString(name + "-plan.pdf"), 0,
               [&](const QString& file) { report::WritePdf(*report, *plan, file); });
        pdfRow("PDF of the " + name + " report from the plan, written on one thread",
               QString::fromStdString(name + "-one.pdf"), 0, [&](const QString& file) {
                   report::WritePdf(*report, *plan, file, {}, {}, oneWriter);
               });
    }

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

    print(rows);
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    try {
        // Has to precede QGuiApplication, which picks its platform plugin when constructed;
        // offscreen lets the bench run without a display, and a value already set is kept.
        if (!std::getenv("QT_QPA_PLATFORM")) ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
        // Qt sees only the program name, so it does not act on the bench's own flags. It keeps a
        // reference to this count, which therefore has to live as long as app.
        int qtArgc = 1;
        QGuiApplication app(qtArgc, argv);
        return Run(argc, argv);
    } catch (const std::exception& e) {
        std::cerr << "zb_bench_report: " << e.what() << "\n";
        return 1;
    }
}
