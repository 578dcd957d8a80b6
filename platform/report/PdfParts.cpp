#include "report/PdfParts.h"

#include <QFile>
#include <algorithm>
#include <atomic>
#include <stdexcept>

#include "report/PageValues.h"
#include "report/PdfDocument.h"
#include "report/WorkerThreads.h"

namespace report {

std::vector<int> PartStarts(int pages, int leastPages) {
    const int parts = std::clamp(pages / std::max(1, leastPages), 1, kMostParts);
    std::vector<int> starts;
    for (int i = 0; i < parts; ++i)
        starts.push_back(static_cast<int>(static_cast<int64_t>(pages) * i / parts));
    return starts;
}

bool WritePdfParts(const Report& report, const PagePlan& plan, const QString& title,
                   const std::vector<int>& starts, const std::vector<QString>& files,
                   unsigned threads, const PageProgress& progress) {
    const int total = static_cast<int>(plan.pages.size());
    const PageValues stored(report, plan);
    const PaintValues values{[&](int64_t record, const Element& element) {
                                 return stored.Value(record, element);
                             },
                             PictureDpi()};
    std::atomic<int> nextPart = 0, painted = 0;
    const int parts = static_cast<int>(starts.size());
    const auto work = [&](unsigned, const std::atomic<bool>& stop) {
        for (int part = nextPart++; part < parts && !stop; part = nextPart++) {
            QFile file(files[static_cast<size_t>(part)]);
            if (!file.open(QIODevice::WriteOnly))
                throw std::runtime_error("Cannot write file " + file.fileName().toStdString() +
                                         ": " + file.errorString().toStdString());
            PdfDocument document(file, report, title);
            const int end = part + 1 < parts ? starts[static_cast<size_t>(part) + 1] : total;
            for (int page = starts[static_cast<size_t>(part)]; page < end && !stop; ++page) {
                document.Add(plan, page, &values);
                ++painted;
            }
            document.Finish();
            if (!file.flush() || file.error() != QFileDevice::NoError)
                throw std::runtime_error("Cannot write file " + file.fileName().toStdString() +
                                         ": " + file.errorString().toStdString());
        }
    };
    return RunOnWorkers(threads, work, [&] { return !progress || progress(painted, total); });
}

}  // namespace report
