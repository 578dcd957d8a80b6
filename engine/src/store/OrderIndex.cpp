/*
 * Keeps the entries in a list of blocks, with three arrays beside it that hold each block's start
 * position, last entry and set of first key bytes. All four are indexed by block number and must
 * change together. Nothing here compares keys: callers find the position first, through
 * LowerBound, and pass entries that belong there.
 */
#include "store/OrderIndex.h"

#include <algorithm>

namespace midas::store {

// Finds the last block starting at or before the position: with starts 0, 384, 768, position 400
// gives block 1. At least one block must exist.
size_t OrderIndex::BlockOf(uint64_t position) const {
    const auto it = std::upper_bound(starts_.begin(), starts_.end(), position);
    return static_cast<size_t>(it - starts_.begin()) - 1;
}

const OrderEntry& OrderIndex::At(uint64_t position) const {
    const size_t b = BlockOf(position);
    return blocks_[b][static_cast<size_t>(position - starts_[b])];
}

OrderIndex::ByteSet OrderIndex::SetOf(const std::vector<OrderEntry>& block) {
    ByteSet set{};
    for (const OrderEntry& e : block) Mark(set, e);
    return set;
}

// Starts before fromBlock must already be right, as each one builds on its predecessor.
void OrderIndex::Restart(size_t fromBlock) {
    starts_.resize(blocks_.size());
    for (size_t b = fromBlock; b < blocks_.size(); ++b)
        starts_[b] = b == 0 ? 0 : starts_[b - 1] + blocks_[b - 1].size();
}

void OrderIndex::Insert(uint64_t position, const OrderEntry& entry) {
    if (blocks_.empty()) {
        blocks_.emplace_back().reserve(kMaxBlock);
        starts_.assign(1, 0);
        firstBytes_.assign(1, ByteSet{});
        lasts_.assign(1, entry);
    }
    const size_t b = position == size_ ? blocks_.size() - 1 : BlockOf(position);
    std::vector<OrderEntry>& block = blocks_[b];
    block.insert(block.begin() + static_cast<ptrdiff_t>(position - starts_[b]), entry);
    ++size_;
    Mark(firstBytes_[b], entry);
    lasts_[b] = block.back();
    if (block.size() <= kMaxBlock) {
        for (size_t i = b + 1; i < starts_.size(); ++i) ++starts_[i];
        return;
    }
    // A block of 513 entries splits into 256 that stay and 257 that move up, leaving both room to
    // grow.
    std::vector<OrderEntry> upper(block.begin() + kMaxBlock / 2, block.end());
    upper.reserve(kMaxBlock);
    block.resize(kMaxBlock / 2);
    firstBytes_[b] = SetOf(block);
    firstBytes_.insert(firstBytes_.begin() + static_cast<ptrdiff_t>(b) + 1, SetOf(upper));
    lasts_[b] = block.back();
    lasts_.insert(lasts_.begin() + static_cast<ptrdiff_t>(b) + 1, upper.back());
    // Has to follow the steps above: the insertion may reallocate blocks_, which invalidates the
    // reference block, and it empties upper.
    blocks_.insert(blocks_.begin() + static_cast<ptrdiff_t>(b) + 1, std::move(upper));
    Restart(b);
}

void OrderIndex::Erase(uint64_t position) {
    const size_t b = BlockOf(position);
    std::vector<OrderEntry>& block = blocks_[b];
    block.erase(block.begin() + static_cast<ptrdiff_t>(position - starts_[b]));
    --size_;
    // No empty block may remain, since LowerBound calls back() on the blocks it probes.
    if (block.empty()) {
        blocks_.erase(blocks_.begin() + static_cast<ptrdiff_t>(b));
        firstBytes_.erase(firstBytes_.begin() + static_cast<ptrdiff_t>(b));
        lasts_.erase(lasts_.begin() + static_cast<ptrdiff_t>(b));
        Restart(b);
        return;
    }
    // The byte set keeps the erased entry's bit; a stale bit only costs a scan that finds nothing.
    lasts_[b] = block.back();
    for (size_t i = b + 1; i < starts_.size(); ++i) --starts_[i];
}

void OrderIndex::Assign(const std::vector<OrderEntry>& entries) {
    Clear();
    for (const OrderEntry& e : entries) Append(e);
}

void OrderIndex::Append(const OrderEntry& entry) {
    // That is 384 entries, so loading 1000 gives blocks of 384, 384 and 232.
    constexpr size_t kFill = kMaxBlock * 3 / 4;  // room for inserts before the first split
    if (blocks_.empty() || blocks_.back().size() == kFill) {
        blocks_.emplace_back().reserve(kFill);
        firstBytes_.emplace_back();
        lasts_.push_back(entry);
        starts_.push_back(size_);
    }
    blocks_.back().push_back(entry);
    Mark(firstBytes_.back(), entry);
    lasts_.back() = entry;
    ++size_;
}

void OrderIndex::Clear() {
    blocks_.clear();
    starts_.clear();
    firstBytes_.clear();
    lasts_.clear();
    size_ = 0;
}

}  // namespace midas::store
