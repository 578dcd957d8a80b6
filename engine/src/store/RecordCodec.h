// One record in its encoded form, the same bytes in memory and in a binary packet:
//
//   null bitmap   ceil(fields / 8) bytes; bit i (least significant first) set: field i is null
//   values        for each field that is not null, in field order: its length, little-endian in
//                 the field's length width (1, 2 or 4 bytes), then that many bytes
//
// Loaded records are checked once by Measure(); Value() then trusts them.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "midas/dsintf.h"
#include "store/Schema.h"

namespace midas::store {

class RecordCodec {
  public:
    explicit RecordCodec(const Schema& schema);

    size_t BitmapSize() const { return bitmapSize_; }
    uint32_t FieldCount() const { return static_cast<uint32_t>(widths_.size()); }

    // Length of the valid record at `p`; EngineError(kBadPacket) when it runs past `avail` bytes
    // or a value is longer than its field allows.
    size_t Measure(const uint8_t* p, size_t avail) const;

    // Values must fit their fields (the collection cuts and checks them first).
    size_t EncodedSize(const FieldValue* values) const;
    void Encode(const FieldValue* values, uint8_t* out) const;

    FieldValue Value(const uint8_t* record, uint32_t field) const;

  private:
    std::vector<uint8_t> widths_;
    std::vector<uint32_t> maxLengths_;
    size_t bitmapSize_;
};

}  // namespace midas::store
