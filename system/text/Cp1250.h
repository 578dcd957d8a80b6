// Windows-1250, the code page of everything stored: keys, descriptions, packet text. The programs
// work in Unicode and convert at the boundary with this one converter, read from ICU's.
//
// The five bytes that the code page leaves undefined (81 83 88 90 98) map to the code points of
// the same number and back, so every byte string survives a round trip.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace text::cp1250 {

// The code page's tables, built once from ICU's converter and case folding. Lookups are inline:
// key comparison and the RTF writer ask them for every character.
class Table {
  public:
    char16_t ToUnicode(std::uint8_t byte) const { return toUnicode_[byte]; }

    // The byte for a code point, or -1 when Windows-1250 cannot hold it.
    int FromUnicode(char32_t c) const {
        if (c < 0x80) return static_cast<int>(c);
        if (c >= fromUnicode_.size() || fromUnicode_[c] == 0) return -1;
        return fromUnicode_[c];
    }

    // Simple case folding restricted to the code page: the byte of the folded letter, or the byte
    // itself when its folding is not in the code page.
    std::uint8_t Fold(std::uint8_t byte) const { return fold_[byte]; }

  private:
    friend const Table& GetTable();
    Table();

    std::array<char16_t, 256> toUnicode_{};
    std::array<std::uint8_t, 256> fold_{};
    // The byte of each code point up to the highest the page holds; 0 for none (below U+0080 the
    // page is ASCII and needs no entry).
    std::vector<std::uint8_t> fromUnicode_;
};

const Table& GetTable();

inline char32_t ToUnicode(unsigned char byte) {
    return GetTable().ToUnicode(byte);
}

// The byte that holds `c`, or nothing when the code page cannot hold it.
inline std::optional<unsigned char> FromUnicode(char32_t c) {
    const int byte = GetTable().FromUnicode(c);
    if (byte < 0) return std::nullopt;
    return static_cast<unsigned char>(byte);
}

// Windows-1250 bytes to UTF-8; never fails.
std::string ToUtf8(std::string_view bytes);

// UTF-8 to Windows-1250. Returns false (and the offending code point in `bad`, or U+FFFD for
// malformed, overlong or surrogate UTF-8) when the text cannot be stored.
bool FromUtf8(std::string_view utf8, std::string& out, char32_t& bad);

// The same, with nothing when the text cannot be stored.
std::optional<std::string> FromUtf8(std::string_view utf8);

// Whether FromUtf8 would succeed.
bool CanEncode(std::string_view utf8);

}  // namespace text::cp1250
