#include "store/RecordArena.h"

namespace midas::store {

uint8_t* RecordArena::Allocate(size_t size) {
    if (size > kChunkSize / 4) return AllocateBlock(size);
    if (size > left_) {
        blocks_.push_back(std::make_unique_for_overwrite<uint8_t[]>(kChunkSize));
        cursor_ = blocks_.back().get();
        left_ = kChunkSize;
    }
    uint8_t* out = cursor_;
    cursor_ += size;
    left_ -= size;
    return out;
}

uint8_t* RecordArena::AllocateBlock(size_t size) {
    blocks_.push_back(std::make_unique_for_overwrite<uint8_t[]>(size == 0 ? 1 : size));
    return blocks_.back().get();
}

void RecordArena::Clear() {
    blocks_.clear();
    cursor_ = nullptr;
    left_ = 0;
}

}  // namespace midas::store
