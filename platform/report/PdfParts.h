// The pages of one report painted on several threads at once, into separate PDF files.
#pragma once

#include <QString>
#include <atomic>
#include <condition_variable>
#include <mutex>
#include <vector>

#include "report/PagePainter.h"
#include "report/PagePlan.h"
#include "report/Report.h"

namespace report {

// The first page of each part when `pages` pages are split into parts of at least `leastPages`
// pages (at most kMostParts of them), as even as can be. The split depends on nothing else.
std::vector<int> PartStarts(int pages, int leastPages);
inline constexpr int kMostParts = 128;

class PartPainting {
  public:
    // File i is to hold the pages of `plan` from `starts[i]` up to the next start, painted from
    // `values`, in a document named `title`. All are kept by reference.
    PartPainting(const Report& report, const PagePlan& plan, const QString& title,
                 const PaintValues& values, const std::vector<int>& starts,
                 const std::vector<QString>& files);

    // Paints the next part that no thread has taken, and so on until none is left or `stop` is
    // set; several threads may work at once, so that the parts are done about in their order.
    // Throws std::runtime_error when a part cannot be written.
    void Work(const std::atomic<bool>& stop);
    // Waits until part `part` is written: false when `stop` was set first.
    bool WaitFor(int part, const std::atomic<bool>& stop);
    // The pages painted so far.
    int Painted() const { return painted_; }

  private:
    void Paint(int part, const std::atomic<bool>& stop);

    const Report& report_;
    const PagePlan& plan_;
    const QString& title_;
    const PaintValues& values_;
    const std::vector<int>& starts_;
    const std::vector<QString>& files_;
    std::atomic<int> nextPart_ = 0, painted_ = 0;
    std::mutex mutex_;
    std::condition_variable written_;
    std::vector<bool> done_;
};

}  // namespace report
