#include "report/PdfParts.h"

#include <QFile>
#include <algorithm>
#include <chrono>
#include <stdexcept>

#include "report/PdfDocument.h"

namespace report {

namespace {

// How often a wait looks at the stop flag, which is set without a notice.
constexpr std::chrono::milliseconds kLookAtStop(20);

[[noreturn]] void CannotWrite(const QFile& file) {
    throw std::runtime_error("Cannot write file " + file.fileName().toStdString() + ": " +
                             file.errorString().toStdString());
}

}  // namespace

std::vector<int> PartStarts(int pages, int leastPages) {
    const int parts = std::clamp(pages / std::max(1, leastPages), 1, kMostParts);
    std::vector<int> starts;
    for (int i = 0; i < parts; ++i)
        starts.push_back(static_cast<int>(static_cast<int64_t>(pages) * i / parts));
    return starts;
}

PartPainting::PartPainting(const Report& report, const PagePlan& plan, const QString& title,
                           const PaintValues& values, const std::vector<int>& starts,
                           const std::vector<QString>& files)
    : report_(report),
      plan_(plan),
      title_(title),
      values_(values),
      starts_(starts),
      files_(files),
      done_(starts.size(), false) {}

void PartPainting::Work(const std::atomic<bool>& stop) {
    const int parts = static_cast<int>(starts_.size());
    for (int part = nextPart_++; part < parts && !stop; part = nextPart_++) {
        Paint(part, stop);
        {
            std::lock_guard lock(mutex_);
            done_[static_cast<size_t>(part)] = true;
        }
        written_.notify_all();
    }
}

void PartPainting::Paint(int part, const std::atomic<bool>& stop) {
    const auto index = static_cast<size_t>(part);
    QFile file(files_[index]);
    if (!file.open(QIODevice::WriteOnly)) CannotWrite(file);
    PdfDocument document(file, report_, title_);
    const int end =
        index + 1 < starts_.size() ? starts_[index + 1] : static_cast<int>(plan_.pages.size());
    for (int page = starts_[index]; page < end && !stop; ++page) {
        document.Add(plan_, page, &values_);
        ++painted_;
    }
    document.Finish();
    if (!file.flush() || file.error() != QFileDevice::NoError) CannotWrite(file);
}

bool PartPainting::WaitFor(int part, const std::atomic<bool>& stop) {
    std::unique_lock lock(mutex_);
    while (!done_.at(static_cast<size_t>(part)))
        if (stop)
            return false;
        else
            written_.wait_for(lock, kLookAtStop);
    return !stop;
}

}  // namespace report
