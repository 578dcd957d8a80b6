// Which backups of one collection file to keep: the newest ten, the newest of each day of the
// last week and of each week of the last month, and never more than three times the
// collection's size in all (but at least `floorBytes`, so that the copy of a collection that was
// just emptied outlives the small saves after it).
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace backups {

struct Dated {
    int64_t time = 0;  // seconds since the epoch
    uint64_t size = 0;
};

struct RetentionRule {
    size_t newest = 10;
    int64_t dailyFor = 7 * 86400;
    int64_t weeklyFor = 30 * 86400;
    uint64_t sizeFactor = 3;
    uint64_t floorBytes = uint64_t(32) << 20;
};

// The positions in `newestFirst` to remove at `now`, given the collection's current size. The
// newest backup is always kept.
std::vector<size_t> ToRemove(const std::vector<Dated>& newestFirst, int64_t now,
                             uint64_t currentSize, const RetentionRule& rule = {});

}  // namespace backups
