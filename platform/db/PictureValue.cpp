/*
 * Converts between a bitmap file and the stored picture value, which may carry a small header
 * before the bitmap. Both directions accept only bytes that begin like a bitmap file, and what
 * MakePictureValue builds ReadPictureValue takes apart again.
 */
#include "PictureValue.h"

#include <cstdint>

#include "DbError.h"

namespace db {
namespace {

constexpr size_t kHeaderSize = 8;

// The caller makes sure that `at + width` lies within `s` and that `width` is at most 4. The bytes
// 00 01 give 0x0100.
uint32_t ReadLe(std::string_view s, size_t at, size_t width) {
    uint32_t v = 0;
    for (size_t k = 0; k < width; ++k)
        v |= uint32_t(static_cast<unsigned char>(s[at + k])) << (8 * k);
    return v;
}

void AppendLe(std::string& out, uint32_t v, size_t width) {
    for (size_t k = 0; k < width; ++k) out += static_cast<char>((v >> (8 * k)) & 0xFF);
}

bool HasHeader(std::string_view value) {
    // The length test comes first because ReadLe does not check bounds. A value of 108 bytes must
    // state 100.
    return value.size() >= kHeaderSize && ReadLe(value, 0, 2) == 1 &&
           ReadLe(value, 2, 2) == 0x0100 && ReadLe(value, 4, 4) == value.size() - kHeaderSize;
}

DbError InvalidBitmap() {
    return DbError(ErrorCode::InvalidBitmap, "Bitmap image is not valid");
}

}  // namespace

bool IsBitmapFile(std::string_view bytes) {
    return bytes.size() >= 2 && bytes.substr(0, 2) == "BM";
}

std::string ReadPictureValue(std::string_view value) {
    if (value.empty()) return {};
    const std::string_view bitmap = HasHeader(value) ? value.substr(kHeaderSize) : value;
    if (!IsBitmapFile(bitmap)) throw InvalidBitmap();
    return std::string(bitmap);
}

std::string MakePictureValue(std::string_view bitmapFile) {
    // The limit keeps the length of the whole value, header included, within 32 bits.
    if (!IsBitmapFile(bitmapFile) || bitmapFile.size() > UINT32_MAX - kHeaderSize)
        throw InvalidBitmap();
    std::string out;
    out.reserve(kHeaderSize + bitmapFile.size());
    AppendLe(out, 1, 2);
    AppendLe(out, 0x0100, 2);
    AppendLe(out, static_cast<uint32_t>(bitmapFile.size()), 4);
    out += bitmapFile;
    return out;
}

}  // namespace db
