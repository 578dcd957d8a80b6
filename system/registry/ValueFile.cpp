/*
 * Converts a default value between memory and its file form: the four magic bytes, a little-endian
 * type, a little-endian data length, then the data itself.
 */
#include "registry/ValueFile.h"

#include <algorithm>

namespace registry {

namespace {

std::uint32_t ReadLittleEndian32(std::string_view bytes) {
    std::uint32_t value = 0;
    // Goes from the highest byte down, so bytes 01 02 00 00 give 0x0201; the cast to unsigned char
    // keeps bytes from 0x80 up from spreading their sign over the rest.
    for (int i = 3; i >= 0; --i) value = (value << 8) | static_cast<unsigned char>(bytes[i]);
    return value;
}

void AppendLittleEndian32(std::string& out, std::uint32_t value) {
    for (int i = 0; i < 4; ++i) out += static_cast<char>((value >> (8 * i)) & 0xFF);
}

}  // namespace

std::variant<StoredValue, ValueFileError> ParseValueFile(std::string_view bytes) {
    if (bytes.size() < kValueHeaderSize) return ValueFileError::TooShort;
    if (!std::equal(std::begin(kValueMagic), std::end(kValueMagic), bytes.begin()))
        return ValueFileError::BadMagic;
    const std::uint32_t type = ReadLittleEndian32(bytes.substr(4, 4));
    const std::uint32_t length = ReadLittleEndian32(bytes.substr(8, 4));
    // The size check above keeps this subtraction from wrapping. Extra bytes after the data are
    // refused just as missing ones are.
    if (bytes.size() - kValueHeaderSize != length) return ValueFileError::LengthMismatch;
    return StoredValue{type, std::string(bytes.substr(kValueHeaderSize))};
}

std::string SerializeValueFile(std::uint32_t type, std::string_view data) {
    std::string out(kValueMagic, sizeof kValueMagic);
    AppendLittleEndian32(out, type);
    AppendLittleEndian32(out, static_cast<std::uint32_t>(data.size()));
    out.append(data);
    return out;
}

}  // namespace registry
