/*
 * Paints a plan's pages into one PdfDocument, in order on the calling thread or by workers taking
 * runs of pages from a shared counter. In both cases the PdfPages objects must be gone before
 * Finish, as their destructors hand over the glyphs whose fonts Finish writes. When progress asks
 * to stop, Finish is skipped and the unfinished document is dropped.
 */
#include "report/PdfOutput.h"

#include <algorithm>
#include <atomic>
#include <stdexcept>
#include <vector>

#include "report/PageValues.h"
#include "report/PdfDocument.h"
#include "report/PdfParts.h"
#include "report/WorkerThreads.h"

namespace report {

namespace {

// 0 stands for the calling thread; more workers than parts would find nothing to do.
unsigned Workers(unsigned asked, size_t parts) {
    return parts < 2 ? 0u : static_cast<unsigned>(std::min<size_t>(WorkerThreads(asked), parts));
}

bool WriteHere(const PagePlan& plan, PdfDocument& document, const PageProgress& progress) {
    const int total = static_cast<int>(plan.pages.size());
    PdfPages pages(document);
    for (int i = 0; i < total; ++i) {
        if (progress && !progress(i, total)) return false;
        pages.Add(plan, i);
    }
    // This last call can still refuse: the document is then left unfinished although every page is
    // painted.
    return !progress || progress(total, total);
}

// Each worker takes the next part of consecutive pages, so that a description split across pages
// is mostly laid out once.
bool WriteInParts(const Report& report, const PagePlan& plan, PdfDocument& document,
                  const PageProgress& progress, const std::vector<int>& starts, unsigned workers) {
    const int total = static_cast<int>(plan.pages.size());
    if (progress && !progress(0, total)) return false;
    // Built on the calling thread before the workers start, then shared by them all through
    // `values`.
    const PageValues stored(report, plan);
    const PaintValues values{
        [&](int64_t record, const Element& element) { return stored.Value(record, element); },
        PictureDpi(),
        {}};
    std::atomic<size_t> nextPart = 0;
    std::atomic<int> painted = 0;
    const auto work = [&](unsigned, const std::atomic<bool>& stop) {
        PdfPages pages(document, &values);
        // The atomic increment gives each part to one worker. With starts 0 and 50 of 100 pages,
        // part 0 covers 0 to 49, part 1 runs to `total`, and drawing 2 ends the loop.
        for (size_t part = nextPart++; part < starts.size() && !stop; part = nextPart++) {
            const int end = part + 1 < starts.size() ? starts[part + 1] : total;
            for (int page = starts[part]; page < end && !stop; ++page) {
                pages.Add(plan, page);
                ++painted;
            }
        }
    };
    return RunOnWorkers(workers, work, [&] { return !progress || progress(painted, total); });
}

}  // namespace

bool WritePdf(const Report& report, const PagePlan& plan, const QString& fileName,
              const QString& name, const PageProgress& progress, const PdfWriting& writing) {
    const int total = static_cast<int>(plan.pages.size());
    // At 48 pages a part, 95 pages make one part and 96 make two.
    const std::vector<int> starts = PartStarts(total, writing.leastPagesPerPart);
    const unsigned workers = Workers(writing.threads, starts.size());
    PdfDocument document(fileName, report, name.isEmpty() ? plan.title : name, total);
    const bool written = workers == 0
                             ? WriteHere(plan, document, progress)
                             : WriteInParts(report, plan, document, progress, starts, workers);
    if (written) document.Finish();
    return written;
}

}  // namespace report
