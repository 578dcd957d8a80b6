#include "report/MeasureAhead.h"

#include <QTextDocument>
#include <QThread>
#include <algorithm>

#include "db/ClientDataSet.h"
#include "report/RichTextLayout.h"
#include "report/WorkerThreads.h"

namespace report {

namespace {

// How far ahead of the walk texts are copied: enough to keep the workers busy, little memory.
constexpr int64_t kAhead = 2048;
constexpr int64_t kFewRecords = 16;

}  // namespace

MeasureAhead::MeasureAhead(db::ClientDataSet& store, int field, QFont font, double widthMm,
                           int64_t records, unsigned threads, const TextDrawer* drawer)
    : store_(store),
      field_(field),
      font_(std::move(font)),
      widthMm_(widthMm),
      records_(records),
      drawer_(drawer) {
    const unsigned workers = WorkerThreads(threads);
    // A short report is measured sooner than threads are started.
    if (records_ < kFewRecords) return;
    for (unsigned i = 0; i < workers; ++i) {
        workers_.emplace_back(QThread::create([this] { Work(); }));
        workers_.back()->start();
    }
}

MeasureAhead::~MeasureAhead() {
    {
        std::lock_guard lock(mutex_);
        stop_ = true;
    }
    work_.notify_all();
    for (auto& worker : workers_) worker->wait();
}

// Each thread lays its texts out in one document of its own, saving a document for each text.
TextMeasure MeasureAhead::MeasureNow(QTextDocument& reuse, TextDrawer::Pen* pen,
                                     std::string_view bytes) const {
    const RichTextLayout text(reuse, bytes, font_, widthMm_);
    return {text.HeightMm(), text.LineBottomsMm(), pen ? pen->Draw(text) : nullptr};
}

TextMeasure MeasureAhead::MeasureHere(int64_t record) {
    if (!here_) here_ = std::make_unique<QTextDocument>();
    if (drawer_ && !herePen_) herePen_ = drawer_->NewPen();
    return MeasureNow(*here_, herePen_.get(), store_.ValueViewAt(record, field_));
}

void MeasureAhead::QueueUpTo(int64_t end) {
    end = std::min(end, records_);
    if (queued_ >= end) return;
    std::vector<std::string> texts;
    texts.reserve(static_cast<size_t>(end - queued_));
    for (int64_t record = queued_; record < end; ++record)
        texts.push_back(store_.ValueAt(record, field_));
    {
        std::lock_guard lock(mutex_);
        for (std::string& text : texts) jobs_.push_back({std::move(text), {}, false});
        queued_ = end;
    }
    work_.notify_all();
}

TextMeasure MeasureAhead::Take(int64_t record) {
    if (workers_.empty() || record < first_ || record >= records_) return MeasureHere(record);
    // Keep the workers ahead; refill once half of what is queued has been taken.
    if (queued_ <= record || queued_ - record < kAhead / 2) QueueUpTo(record + kAhead);
    std::unique_lock lock(mutex_);
    // Records passed over (their band did not print) are dropped once their workers are done.
    for (;;) {
        if (!jobs_.front().done) {
            // Only a waiting walk is woken: a wake-up for every text measured costs the workers
            // more than measuring a short one.
            taking_ = true;
            done_.wait(lock, [&] { return jobs_.front().done; });
            taking_ = false;
        }
        if (first_ == record) break;
        jobs_.pop_front();
        ++first_;
    }
    const bool failed = jobs_.front().failed;
    TextMeasure measure = std::move(jobs_.front().measure);
    jobs_.pop_front();
    ++first_;
    lock.unlock();
    if (failed) return MeasureHere(record);
    return measure;
}

void MeasureAhead::Work() {
    QTextDocument reuse;
    const std::unique_ptr<TextDrawer::Pen> pen = drawer_ ? drawer_->NewPen() : nullptr;
    for (;;) {
        std::unique_lock lock(mutex_);
        work_.wait(lock, [&] { return stop_ || next_ < queued_; });
        if (stop_) return;
        Job& job = jobs_[static_cast<size_t>(next_ - first_)];
        ++next_;
        lock.unlock();
        TextMeasure measure;
        bool failed = false;
        try {
            measure = MeasureNow(reuse, pen.get(), job.bytes);
        } catch (...) {
            failed = true;
        }
        lock.lock();
        job.measure = std::move(measure);
        job.failed = failed;
        job.bytes = std::string();
        job.done = true;
        const bool wake = taking_;
        lock.unlock();
        if (wake) done_.notify_one();
    }
}

}  // namespace report
