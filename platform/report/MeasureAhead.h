// The growing texts of a report measured ahead of the layout pass on the other cores.
//
// The layout pass walks the store on the UI thread and needs, for each record, the height and line
// bottoms of its growing text; measuring it is almost all of the pass's time. A MeasureAhead copies
// the texts of the records ahead of the walk (on the calling thread, which alone reads the store)
// and has worker threads lay them out, each exactly as the walk itself would, so the plan does not
// depend on how many cores there are. Without spare cores it measures on the calling thread.
#pragma once

#include <QFont>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include "report/TextDrawing.h"
#include "report/TextMeasure.h"

class QTextDocument;
class QThread;

namespace db {
class ClientDataSet;
}

namespace report {

class MeasureAhead {
  public:
    // Measures the field `field` of the records 0 to `records` - 1 of `store` in `font` and
    // `widthMm` on `threads` worker threads (kSpareCores: one less than the machine's cores, at
    // most sixteen). The store must not change while the object lives.
    // With a `drawer`, each text is also drawn by the thread that measures it.
    MeasureAhead(db::ClientDataSet& store, int field, QFont font, double widthMm, int64_t records,
                 unsigned threads, const TextDrawer* drawer = nullptr);
    ~MeasureAhead();
    MeasureAhead(const MeasureAhead&) = delete;
    MeasureAhead& operator=(const MeasureAhead&) = delete;

    // The measure of `record`'s text. Records are asked in ascending order; one asked again or
    // out of range is measured on the spot.
    TextMeasure Take(int64_t record);

  private:
    struct Job {
        std::string bytes;
        TextMeasure measure;
        bool done = false;
        bool failed = false;  // measured again on the calling thread, where the error belongs
    };

    TextMeasure MeasureNow(QTextDocument& reuse, TextDrawer::Pen* pen,
                           std::string_view bytes) const;
    TextMeasure MeasureHere(int64_t record);
    void QueueUpTo(int64_t end);
    void Work();

    db::ClientDataSet& store_;
    const int field_;
    const QFont font_;
    const double widthMm_;
    const int64_t records_;
    const TextDrawer* drawer_;

    std::mutex mutex_;
    std::condition_variable work_, done_;
    std::deque<Job> jobs_;  // the records first_ to queued_ - 1
    int64_t first_ = 0;
    int64_t next_ = 0;  // the first record no worker has taken
    int64_t queued_ = 0;
    bool stop_ = false;
    bool taking_ = false;  // the walk waits for its next text
    std::vector<std::unique_ptr<QThread>> workers_;
    std::unique_ptr<QTextDocument> here_;  // the calling thread's, made when first needed
    std::unique_ptr<TextDrawer::Pen> herePen_;
};

}  // namespace report
