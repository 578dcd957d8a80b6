#include "report/PdfOutput.h"

#include <QDir>
#include <QSaveFile>
#include <QTemporaryFile>
#include <algorithm>
#include <memory>
#include <stdexcept>
#include <thread>
#include <vector>

#include "report/PageValues.h"
#include "report/PdfDocument.h"
#include "report/PdfJoin.h"
#include "report/PdfParts.h"
#include "report/WorkerThreads.h"

namespace report {

namespace {

unsigned Workers(unsigned asked, size_t parts) {
    return parts < 2 ? 0u : static_cast<unsigned>(std::min<size_t>(WorkerThreads(asked), parts));
}

bool WriteHere(const Report& report, const PagePlan& plan, QSaveFile& file, const QString& title,
               const PageProgress& progress) {
    const int total = static_cast<int>(plan.pages.size());
    PdfDocument document(file, report, title);
    for (int i = 0; i < total; ++i) {
        if (progress && !progress(i, total)) return false;
        document.Add(plan, i);
    }
    if (progress && !progress(total, total)) return false;
    document.Finish();
    return true;
}

// The parts' files, removed with this object whatever happens.
std::vector<std::unique_ptr<QTemporaryFile>> PartFiles(size_t count) {
    std::vector<std::unique_ptr<QTemporaryFile>> files;
    for (size_t i = 0; i < count; ++i) {
        files.push_back(std::make_unique<QTemporaryFile>(QDir::tempPath() +
                                                         QStringLiteral("/zemboria-pdf-XXXXXX")));
        if (!files.back()->open())
            throw std::runtime_error("Cannot create a temporary file in " +
                                     QDir::tempPath().toStdString() + ": " +
                                     files.back()->errorString().toStdString());
        files.back()->close();
    }
    return files;
}

bool WriteInParts(const Report& report, const PagePlan& plan, QSaveFile& file, const QString& title,
                  const PageProgress& progress, const std::vector<int>& starts, unsigned workers,
                  std::unique_ptr<PdfJoin>& join) {
    const int total = static_cast<int>(plan.pages.size());
    if (progress && !progress(0, total)) return false;
    const PageValues stored(report, plan);
    const PaintValues values{
        [&](int64_t record, const Element& element) { return stored.Value(record, element); },
        PictureDpi()};
    const auto temporary = PartFiles(starts.size());
    std::vector<QString> names;
    for (const auto& part : temporary) names.push_back(part->fileName());
    PartPainting painting(report, plan, title, values, starts, names);
    join = std::make_unique<PdfJoin>();
    bool joined = false;
    // One more thread puts the parts together, each as soon as it is written, and then writes
    // the file; the parts are taken in their order, so it seldom waits long.
    const auto work = [&](unsigned index, const std::atomic<bool>& stop) {
        if (index < workers) return painting.Work(stop);
        for (size_t part = 0; part < names.size(); ++part) {
            if (!painting.WaitFor(static_cast<int>(part), stop)) return;
            join->Add(names[part]);
        }
        joined = join->Write(file, stop);
    };
    const bool finished = RunOnWorkers(
        workers + 1, work, [&] { return !progress || progress(painting.Painted(), total); });
    return finished && joined;
}

}  // namespace

bool WritePdf(const Report& report, const PagePlan& plan, const QString& fileName,
              const QString& name, const PageProgress& progress, const PdfWriting& writing) {
    QSaveFile file(fileName);
    if (!file.open(QIODevice::WriteOnly))
        throw std::runtime_error("Cannot create file " + fileName.toStdString() + ": " +
                                 file.errorString().toStdString());
    const QString title = name.isEmpty() ? plan.title : name;
    const std::vector<int> starts =
        PartStarts(static_cast<int>(plan.pages.size()), writing.leastPagesPerPart);
    const unsigned workers = Workers(writing.threads, starts.size());
    std::unique_ptr<PdfJoin> join;
    const bool written =
        workers == 0 ? WriteHere(report, plan, file, title, progress)
                     : WriteInParts(report, plan, file, title, progress, starts, workers, join);
    // Freeing the joined document's objects takes about as long as the file's sync: side by side.
    std::jthread freeing;
    if (join) freeing = std::jthread([joined = std::move(join)]() mutable { joined.reset(); });
    if (!written) {
        file.cancelWriting();
        return false;
    }
    if (!file.commit())
        throw std::runtime_error("Cannot write file " + fileName.toStdString() + ": " +
                                 file.errorString().toStdString());
    return true;
}

}  // namespace report
