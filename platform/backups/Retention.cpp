#include "Retention.h"

#include <algorithm>
#include <set>

namespace backups {
namespace {

constexpr int64_t kDay = 86400;
constexpr int64_t kWeek = 7 * kDay;

int64_t Bucket(int64_t time, int64_t length) {
    return time >= 0 ? time / length : (time - length + 1) / length;
}

// Marks the newest backup of each period of `length` seconds within `span` of `now`. Periods
// are fixed in time, not counted from now, so a backup kept stays kept as the days go by.
void KeepOnePer(const std::vector<Dated>& newestFirst, int64_t now, int64_t span, int64_t length,
                std::vector<bool>& keep) {
    std::set<int64_t> seen;
    for (size_t i = 0; i < newestFirst.size(); ++i) {
        if (now - newestFirst[i].time >= span) continue;
        if (seen.insert(Bucket(newestFirst[i].time, length)).second) keep[i] = true;
    }
}

}  // namespace

std::vector<size_t> ToRemove(const std::vector<Dated>& newestFirst, int64_t now,
                             uint64_t currentSize, const RetentionRule& rule) {
    std::vector<bool> keep(newestFirst.size(), false);
    for (size_t i = 0; i < newestFirst.size() && i < rule.newest; ++i) keep[i] = true;
    KeepOnePer(newestFirst, now, rule.dailyFor, kDay, keep);
    KeepOnePer(newestFirst, now, rule.weeklyFor, kWeek, keep);
    if (!keep.empty()) keep[0] = true;

    const uint64_t cap = std::max(rule.sizeFactor * currentSize, rule.floorBytes);
    uint64_t total = 0;
    for (size_t i = 0; i < newestFirst.size(); ++i)
        if (keep[i]) total += newestFirst[i].size;
    // Over the cap, the oldest go first.
    for (size_t i = newestFirst.size(); i-- > 1 && total > cap;) {
        if (!keep[i]) continue;
        keep[i] = false;
        total -= newestFirst[i].size;
    }
    std::vector<size_t> remove;
    for (size_t i = 0; i < newestFirst.size(); ++i)
        if (!keep[i]) remove.push_back(i);
    return remove;
}

}  // namespace backups
