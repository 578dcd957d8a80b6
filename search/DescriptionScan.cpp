#include "DescriptionScan.h"

#include <algorithm>
#include <atomic>
#include <vector>

#include "WorkerGroup.h"
#include "db/ClientDataSet.h"
#include "richtext/PlainText.h"
#include "richtext/TextSieve.h"

namespace search {
namespace {

// Asking for the time costs more than searching a short description.
constexpr int64_t kRecordsBetweenChecks = 64;
// Fewer records than this are searched on the caller's thread alone: starting the others would
// cost more than they save.
constexpr int64_t kRecordsForWorkers = 4096;
// The records right after the start are searched on the caller's thread first: a hit close by,
// as in a run of finds through a word that many descriptions hold, costs no thread starts.
constexpr int64_t kRecordsBeforeWorkers = 256;
// Records searched by all workers between two checks: a few milliseconds' work.
constexpr int64_t kRecordsPerBatch = 16384;
constexpr unsigned kMostWorkers = 8;

// One searcher's own state: the sieve keeps a cache, and each thread has its own copy of the text.
struct Searcher {
    Searcher(const QString& text, textfind::FindFlags f)
        : what(text),
          flags(f),
          sieve(std::u16string_view(reinterpret_cast<const char16_t*>(what.utf16()), what.size()),
                f.matchCase) {}

    bool Holds(std::string_view bytes) {
        if (bytes.empty() || !sieve.MayContain(bytes)) return false;
        const std::u16string text = richtext::PlainTextUtf16(bytes);
        return textfind::findText(QStringView(text), what, 0, -1, flags) >= 0;
    }

    QString what;
    textfind::FindFlags flags;
    richtext::TextSieve sieve;
};

ScanResult ScanAlone(const db::ClientDataSet& cds, int field, int64_t from, int64_t count,
                     Searcher& searcher, const std::function<bool(int64_t)>& keepGoing) {
    for (int64_t position = from; position < count; ++position) {
        if ((position - from) % kRecordsBetweenChecks == kRecordsBetweenChecks - 1 && keepGoing &&
            !keepGoing(position))
            return {ScanResult::Stopped, position};
        if (searcher.Holds(cds.ValueViewAt(position, field))) return {ScanResult::Found, position};
    }
    return {ScanResult::NotFound, -1};
}

// Each batch is split into one run of records per worker; the first hit in key order wins, and a
// worker gives up as soon as a hit lies before the rest of its run. The workers only read the
// record memory behind the views, which nothing changes until they have all finished the batch.
ScanResult ScanTogether(const db::ClientDataSet& cds, int field, int64_t from, int64_t count,
                        const QString& what, textfind::FindFlags flags, unsigned workers,
                        const std::function<bool(int64_t)>& keepGoing) {
    std::vector<Searcher> searchers;
    searchers.reserve(workers);
    for (unsigned w = 0; w < workers; ++w)
        searchers.emplace_back(QString(what.data(), what.size()), flags);
    WorkerGroup group(workers);
    std::vector<std::string_view> views;
    views.reserve(kRecordsPerBatch);
    for (int64_t start = from; start < count; start += kRecordsPerBatch) {
        if (start != from && keepGoing && !keepGoing(start)) return {ScanResult::Stopped, start};
        const int64_t end = std::min(count, start + kRecordsPerBatch);
        views.clear();
        for (int64_t position = start; position < end; ++position)
            views.push_back(cds.ValueViewAt(position, field));
        const int64_t size = end - start;
        std::atomic<int64_t> first{size};
        group.Run([&](unsigned w) {
            const int64_t lo = size * w / workers, hi = size * (w + 1) / workers;
            for (int64_t i = lo; i < hi && i < first.load(std::memory_order_relaxed); ++i) {
                if (!searchers[w].Holds(views[static_cast<size_t>(i)])) continue;
                int64_t seen = first.load(std::memory_order_relaxed);
                while (i < seen && !first.compare_exchange_weak(seen, i)) {
                }
                break;
            }
        });
        if (first.load() < size) return {ScanResult::Found, start + first.load()};
    }
    return {ScanResult::NotFound, -1};
}

}  // namespace

ScanResult ScanDescriptions(const db::ClientDataSet& cds, int field, int64_t from,
                            const QString& what, textfind::FindFlags flags,
                            const std::function<bool(int64_t)>& keepGoing) {
    const int64_t count = cds.RecordCount();
    if (field < 0) return {ScanResult::NotFound, -1};
    const unsigned workers = std::min(kMostWorkers, WorkerGroup::Cores());
    Searcher searcher(what, flags);
    if (count - from < kRecordsForWorkers || workers < 2)
        return ScanAlone(cds, field, from, count, searcher, keepGoing);
    const int64_t head = from + kRecordsBeforeWorkers;
    const ScanResult near = ScanAlone(cds, field, from, head, searcher, keepGoing);
    if (near.outcome != ScanResult::NotFound) return near;
    if (keepGoing && !keepGoing(head)) return {ScanResult::Stopped, head};
    return ScanTogether(cds, field, head, count, what, flags, workers, keepGoing);
}

}  // namespace search
