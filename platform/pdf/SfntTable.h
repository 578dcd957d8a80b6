// Big-endian fields of an sfnt table, read without going past its end: a field that is not there
// reads as 0, so that a short table gives defaults rather than garbage.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace pdf {

class SfntTable {
  public:
    explicit SfntTable(std::string_view bytes) : bytes_(bytes) {}

    bool Has(size_t offset, size_t size) const {
        return offset <= bytes_.size() && size <= bytes_.size() - offset;
    }
    uint8_t U8(size_t offset) const { return Has(offset, 1) ? Byte(offset) : 0; }
    uint16_t U16(size_t offset) const {
        if (!Has(offset, 2)) return 0;
        return static_cast<uint16_t>(Byte(offset) << 8 | Byte(offset + 1));
    }
    int16_t S16(size_t offset) const { return static_cast<int16_t>(U16(offset)); }
    uint32_t U32(size_t offset) const {
        return static_cast<uint32_t>(U16(offset)) << 16 | U16(offset + 2);
    }
    int32_t S32(size_t offset) const { return static_cast<int32_t>(U32(offset)); }
    std::string_view Bytes(size_t offset, size_t size) const {
        return Has(offset, size) ? bytes_.substr(offset, size) : std::string_view();
    }
    size_t Size() const { return bytes_.size(); }

  private:
    uint8_t Byte(size_t offset) const { return static_cast<uint8_t>(bytes_[offset]); }

    std::string_view bytes_;
};

// A table tag as the four bytes read big-endian.
constexpr uint32_t Tag(const char (&name)[5]) {
    return static_cast<uint32_t>(static_cast<unsigned char>(name[0])) << 24 |
           static_cast<uint32_t>(static_cast<unsigned char>(name[1])) << 16 |
           static_cast<uint32_t>(static_cast<unsigned char>(name[2])) << 8 |
           static_cast<uint32_t>(static_cast<unsigned char>(name[3]));
}

}  // namespace pdf
