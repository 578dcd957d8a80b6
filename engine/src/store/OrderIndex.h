// The records' order: record ids by position, kept in blocks of a few hundred so that inserting or
// deleting moves at most one block and finding a position costs a binary search over block starts.
// Each id travels with its key's rank prefix, so most comparisons of a search stay in the block,
// and with its key's first four bytes case-folded, so a prefix search passes over most keys that do
// not match without reading them.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace midas::store {

struct OrderEntry {
    uint32_t id;
    uint32_t prefixHigh;
    uint32_t prefixLow;
    uint32_t folded;  // first four key bytes folded, first byte lowest, zeros past the end

    OrderEntry() = default;
    OrderEntry(uint32_t recordId, uint64_t prefix, uint32_t foldedStart)
        : id(recordId),
          prefixHigh(static_cast<uint32_t>(prefix >> 32)),
          prefixLow(static_cast<uint32_t>(prefix)),
          folded(foldedStart) {}
    uint64_t prefix() const { return (uint64_t{prefixHigh} << 32) | prefixLow; }
};

class OrderIndex {
  public:
    uint64_t size() const { return size_; }

    const OrderEntry& At(uint64_t position) const;
    void Insert(uint64_t position, const OrderEntry& entry);
    void Erase(uint64_t position);
    void Assign(const std::vector<OrderEntry>& entries);
    // Adds an entry after the last, filling blocks as Assign does (for loading in order).
    void Append(const OrderEntry& entry);
    const OrderEntry& Last() const { return lasts_.back(); }
    void Clear();

    // First position whose entry is not `less` than the target (entries ascending by `less`).
    template <typename Less>
    uint64_t LowerBound(Less less) const;

    // Calls fn(position, entry) from `position` on while fn returns true.
    template <typename Fn>
    void ScanFrom(uint64_t position, Fn fn) const;

    // As ScanFrom, but only for entries whose first folded key byte is `first`; blocks without one
    // are passed over whole. Stops at `end`.
    template <typename Fn>
    void ScanFirstByte(uint64_t position, uint64_t end, uint8_t first, Fn fn) const;

  private:
    static constexpr size_t kMaxBlock = 512;

    // Which first folded bytes a block's keys have (a superset after deletions).
    using ByteSet = std::array<uint64_t, 4>;
    static void Mark(ByteSet& set, const OrderEntry& e) {
        const uint8_t b = static_cast<uint8_t>(e.folded);
        set[b >> 6] |= uint64_t{1} << (b & 63);
    }
    static bool Has(const ByteSet& set, uint8_t b) { return (set[b >> 6] >> (b & 63)) & 1; }
    static ByteSet SetOf(const std::vector<OrderEntry>& block);

    size_t BlockOf(uint64_t position) const;
    void Restart(size_t fromBlock);

    std::vector<std::vector<OrderEntry>> blocks_;
    // Each block's last entry, side by side, so the search over blocks reads one small array.
    std::vector<OrderEntry> lasts_;
    std::vector<ByteSet> firstBytes_;
    std::vector<uint64_t> starts_;  // position of each block's first id
    uint64_t size_ = 0;
};

template <typename Less>
uint64_t OrderIndex::LowerBound(Less less) const {
    // The first block whose last id is not less than the target holds the answer.
    size_t lo = 0, hi = blocks_.size();
    while (lo < hi) {
        const size_t mid = lo + (hi - lo) / 2;
        if (less(blocks_[mid].back()))
            lo = mid + 1;
        else
            hi = mid;
    }
    if (lo == blocks_.size()) return size_;
    const std::vector<OrderEntry>& block = blocks_[lo];
    size_t a = 0, b = block.size();
    while (a < b) {
        const size_t mid = a + (b - a) / 2;
        if (less(block[mid]))
            a = mid + 1;
        else
            b = mid;
    }
    return starts_[lo] + a;
}

template <typename Fn>
void OrderIndex::ScanFrom(uint64_t position, Fn fn) const {
    if (position >= size_) return;
    for (size_t b = BlockOf(position); b < blocks_.size(); ++b) {
        const std::vector<OrderEntry>& block = blocks_[b];
        for (size_t i = static_cast<size_t>(position - starts_[b]); i < block.size(); ++i)
            if (!fn(starts_[b] + i, block[i])) return;
        position = starts_[b] + block.size();
    }
}

template <typename Fn>
void OrderIndex::ScanFirstByte(uint64_t position, uint64_t end, uint8_t first, Fn fn) const {
    if (position >= size_) return;
    for (size_t b = BlockOf(position); b < blocks_.size() && starts_[b] < end; ++b) {
        if (!Has(firstBytes_[b], first)) continue;
        const std::vector<OrderEntry>& block = blocks_[b];
        const size_t from = position > starts_[b] ? static_cast<size_t>(position - starts_[b]) : 0;
        for (size_t i = from; i < block.size() && starts_[b] + i < end; ++i)
            if (static_cast<uint8_t>(block[i].folded) == first && !fn(starts_[b] + i, block[i]))
                return;
    }
}

}  // namespace midas::store
