// Reads little-endian values from a byte range; every read is checked against the end and a short
// read fails with kBadPacket naming what was being read.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "store/EngineError.h"

namespace midas::packet {

// A read past the end of the bytes: with more bytes the same read might succeed.
class CutShort : public EngineError {
  public:
    using EngineError::EngineError;
};

class ByteReader {
  public:
    ByteReader(const uint8_t* data, size_t size) : data_(data), size_(size) {}

    size_t offset() const { return at_; }
    size_t left() const { return size_ - at_; }
    const uint8_t* here() const { return data_ + at_; }

    const uint8_t* Take(size_t n, const char* what) {
        if (left() < n)
            throw CutShort(kBadPacket, std::string("the packet ends inside ") + what +
                                           " at offset " + std::to_string(at_));
        const uint8_t* p = data_ + at_;
        at_ += n;
        return p;
    }

    uint64_t Unsigned(size_t width, const char* what) {
        const uint8_t* p = Take(width, what);
        uint64_t v = 0;
        for (size_t i = width; i-- > 0;) v = (v << 8) | p[i];
        return v;
    }
    uint16_t U16(const char* what) { return static_cast<uint16_t>(Unsigned(2, what)); }
    uint32_t U32(const char* what) { return static_cast<uint32_t>(Unsigned(4, what)); }

    // One length byte followed by that many characters.
    std::string ShortText(const char* what) {
        const uint8_t n = *Take(1, what);
        const uint8_t* p = Take(n, what);
        return std::string(reinterpret_cast<const char*>(p), n);
    }

  private:
    const uint8_t* data_;
    size_t size_;
    size_t at_ = 0;
};

}  // namespace midas::packet
