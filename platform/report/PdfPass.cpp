#include "report/PdfPass.h"

#include <QThread>
#include <condition_variable>
#include <deque>
#include <exception>
#include <memory>
#include <mutex>
#include <stdexcept>
#include <vector>

#include "report/PagePainter.h"
#include "report/PageValues.h"
#include "report/PdfCanvas.h"
#include "report/PdfDocument.h"
#include "report/WorkerThreads.h"

namespace report {

namespace {

// Painting a page whose texts are drawn costs a fraction of measuring them.
constexpr unsigned kPageWriters = 4;
// Pages planned but not painted yet, at most: the pass waits rather than keep more.
constexpr size_t kMostWaiting = 256;

// A pen that draws into the document's fonts, handing its glyphs over when its thread is done.
class PdfPen final : public TextDrawer::Pen {
  public:
    explicit PdfPen(PdfFonts& fonts) : fonts_(fonts), use_(fonts) {}
    ~PdfPen() override { fonts_.Take(use_); }
    std::shared_ptr<const TextDrawing> Draw(const RichTextLayout& text) override {
        return DrawForPdf(text, use_);
    }

  private:
    PdfFonts& fonts_;
    FontUse use_;
};

// One planned page with what painting it needs from the store's thread.
struct PageJob {
    PagePlan plan;  // the title and this page alone
    PageSink::Drawings drawings;
    std::unique_ptr<PageValues> values;
};

class PdfPass final : public PageSink, public TextDrawer {
  public:
    PdfPass(Report& report, PdfDocument& document)
        : report_(report), document_(document), pictureDpi_(PictureDpi()) {
        for (unsigned i = 0; i < kPageWriters; ++i) {
            writers_.emplace_back(QThread::create([this] { Write(); }));
            writers_.back()->start();
        }
    }
    // Left early (the pass failed): the pages not painted yet are dropped.
    ~PdfPass() override { Stop(true); }

    const TextDrawer* Drawer() const override { return this; }
    std::unique_ptr<Pen> NewPen() const override {
        return std::make_unique<PdfPen>(document_.Fonts());
    }

    void PageDone(const PagePlan& plan, int index, Drawings drawings) override {
        PageJob job;
        job.plan.title = plan.title;
        job.plan.pages.push_back(plan.pages.at(static_cast<size_t>(index)));
        job.drawings = std::move(drawings);
        job.values = std::make_unique<PageValues>(report_, job.plan);
        std::unique_lock lock(mutex_);
        room_.wait(lock, [&] { return waiting_.size() < kMostWaiting || failure_; });
        Rethrow();
        waiting_.push_back(std::move(job));
        work_.notify_one();
    }

    // Waits until every page handed over is written; throws what a writer threw.
    void Finish() {
        Stop(false);
        std::lock_guard lock(mutex_);
        Rethrow();
    }

  private:
    void Rethrow() {
        if (failure_) std::rethrow_exception(failure_);
    }

    void Stop(bool drop) {
        {
            std::lock_guard lock(mutex_);
            ending_ = true;
            if (drop) waiting_.clear();
        }
        work_.notify_all();
        for (const auto& writer : writers_) writer->wait();
    }

    void Write() {
        try {
            PdfPages pages(document_);
            for (;;) {
                PageJob job;
                {
                    std::unique_lock lock(mutex_);
                    work_.wait(lock, [&] { return !waiting_.empty() || ending_ || failure_; });
                    if (failure_ || waiting_.empty()) return;
                    job = std::move(waiting_.front());
                    waiting_.pop_front();
                }
                room_.notify_one();
                Paint(pages, job);
            }
        } catch (...) {
            std::lock_guard lock(mutex_);
            if (!failure_) failure_ = std::current_exception();
            room_.notify_all();
        }
    }

    void Paint(PdfPages& pages, const PageJob& job) {
        const PaintValues values{[&](int64_t record, const Element& element) {
                                     return job.values->Value(record, element);
                                 },
                                 pictureDpi_,
                                 [&](int64_t record, const Element& element) -> const TextDrawing* {
                                     for (const auto& [at, drawn, drawing] : job.drawings)
                                         if (at == record && drawn == &element)
                                             return drawing.get();
                                     return nullptr;
                                 }};
        pages.Add(job.plan, 0, &values);
    }

    Report& report_;
    PdfDocument& document_;
    const double pictureDpi_;  // the screen's, read on the calling thread
    std::mutex mutex_;
    std::condition_variable work_, room_;
    std::deque<PageJob> waiting_;
    bool ending_ = false;
    std::exception_ptr failure_;
    std::vector<std::unique_ptr<QThread>> writers_;
};

}  // namespace

std::optional<PagePlan> LayOutAsPdf(Report& report, const QString& fileName, const QString& name,
                                    const Progress& progress) {
    PdfDocument document(fileName, report, name.isEmpty() ? report.title : name, 0);
    std::optional<PagePlan> plan;
    {
        PdfPass pass(report, document);
        plan = LayOut(report, progress, kSpareCores, &pass);
        // Stopped, the pages waiting are dropped with the pass, and the document with its file.
        if (!plan) return plan;
        pass.Finish();
    }
    if (!plan->pages.empty()) document.Finish();
    return plan;
}

}  // namespace report
