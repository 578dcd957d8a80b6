/*
 * Hands out memory for record bytes and frees it all at once; single records are never released.
 * Small requests are cut from a shared chunk, larger ones get a block of their own, and very large
 * ones are mapped from the system. Each block remembers which way it was obtained, because Clear
 * must release it the same way.
 */
#include "store/RecordArena.h"

#include <sys/mman.h>

#include <new>
#include <utility>

namespace midas::store {

namespace {

// Large record areas are mapped directly so they can use huge pages: loading a big packet then
// takes a fraction of the page faults.
constexpr size_t kMapThreshold = size_t{8} << 20;

}  // namespace

// Blocks change owner without moving, so pointers into them stay valid. The source is left empty
// and opens a new chunk on its next small request.
RecordArena::RecordArena(RecordArena&& other) noexcept
    : blocks_(std::move(other.blocks_)),
      cursor_(std::exchange(other.cursor_, nullptr)),
      left_(std::exchange(other.left_, 0)) {
    other.blocks_.clear();
}

RecordArena& RecordArena::operator=(RecordArena&& other) noexcept {
    // Without this test, assigning an arena to itself would free its own blocks.
    if (this != &other) {
        Clear();
        blocks_ = std::move(other.blocks_);
        other.blocks_.clear();
        cursor_ = std::exchange(other.cursor_, nullptr);
        left_ = std::exchange(other.left_, 0);
    }
    return *this;
}

uint8_t* RecordArena::Allocate(size_t size) {
    // Larger requests bypass the chunk, so the tail given up when a new chunk starts is always
    // under a quarter of one.
    if (size > kChunkSize / 4) return AllocateBlock(size);
    if (size > left_) {
        cursor_ = AllocateBlock(kChunkSize);
        left_ = kChunkSize;
    }
    uint8_t* out = cursor_;
    cursor_ += size;
    left_ -= size;
    return out;
}

uint8_t* RecordArena::AllocateBlock(size_t size) {
    if (size == 0) size = 1;
    // Reserved first, so that push_back cannot throw after the memory is obtained and lose it.
    blocks_.reserve(blocks_.size() + 1);
    if (size >= kMapThreshold) {
        blocks_.push_back({MapBlock(size), size, true});
    } else {
        blocks_.push_back({new uint8_t[size], size, false});
    }
    return blocks_.back().data;
}

// The size must be the block's full mapped size, as Clear unmaps exactly that much.
void RecordArena::AdoptMapped(uint8_t* data, size_t size) {
    blocks_.push_back({data, size, true});
}

// The block belongs to no arena until AdoptMapped; before that the caller releases it with
// UnmapBlock.
uint8_t* RecordArena::MapBlock(size_t size) {
    void* p = mmap(nullptr, size, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (p == MAP_FAILED) throw std::bad_alloc();
    madvise(p, size, MADV_HUGEPAGE);  // advice only: ignored where huge pages are off
    return static_cast<uint8_t*>(p);
}

// The block may move, and its old address is then invalid, so pointers into it must be shifted. On
// failure the old mapping remains.
uint8_t* RecordArena::GrowBlock(uint8_t* data, size_t size, size_t newSize) {
    void* p = mremap(data, size, newSize, MREMAP_MAYMOVE);
    if (p == MAP_FAILED) throw std::bad_alloc();
    madvise(p, newSize, MADV_HUGEPAGE);
    return static_cast<uint8_t*>(p);
}

void RecordArena::Prefault(uint8_t* data, size_t size) {
#ifdef MADV_POPULATE_WRITE
    // Older kernels refuse it (EINVAL); the pages then come on first touch as usual.
    if (size > 0) madvise(data, size, MADV_POPULATE_WRITE);
#else
    (void)data;
    (void)size;
#endif
}

void RecordArena::UnmapBlock(uint8_t* data, size_t size) {
    munmap(data, size);
}

// Every pointer this arena has handed out becomes invalid.
void RecordArena::Clear() {
    for (const Block& b : blocks_) {
        if (b.mapped)
            munmap(b.data, b.size);
        else
            delete[] b.data;
    }
    blocks_.clear();
    cursor_ = nullptr;
    left_ = 0;
}

}  // namespace midas::store
