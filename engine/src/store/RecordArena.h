// Bytes that live as long as the collection: the record area of a loaded packet (one block) and
// chunks for records written later. Nothing is freed one by one; a replaced record leaves its old
// bytes behind until the collection is emptied or loaded again.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace midas::store {

class RecordArena {
  public:
    RecordArena() = default;
    RecordArena(RecordArena&& other) noexcept;
    RecordArena& operator=(RecordArena&& other) noexcept;
    ~RecordArena() { Clear(); }

    // Room for `size` bytes, valid until Clear().
    uint8_t* Allocate(size_t size);

    // A block of `size` bytes of its own (the record area of a packet being loaded).
    uint8_t* AllocateBlock(size_t size);

    // Takes over a block made by MapBlock (or grown by GrowBlock); freed with the arena.
    void AdoptMapped(uint8_t* data, size_t size);

    // Anonymous memory of `size` bytes asking for huge pages, outside any arena. Throws
    // std::bad_alloc. GrowBlock keeps the contents but may move them.
    static uint8_t* MapBlock(size_t size);
    static uint8_t* GrowBlock(uint8_t* data, size_t size, size_t newSize);
    static void UnmapBlock(uint8_t* data, size_t size);
    // Asks the system to provide the pages of [data, data + size) now, in one call, instead of
    // one fault per page on first touch; `data` must be page aligned. Advice only.
    static void Prefault(uint8_t* data, size_t size);

    void Clear();

  private:
    static constexpr size_t kChunkSize = size_t{1} << 20;

    struct Block {
        uint8_t* data;
        size_t size;
        bool mapped;  // a large block mapped on its own, asking for huge pages
    };

    std::vector<Block> blocks_;
    uint8_t* cursor_ = nullptr;
    size_t left_ = 0;
};

}  // namespace midas::store
