// Windows-1250, the code page of every text inside a record, and its way to and from Unicode.
// The five bytes that the code page leaves undefined (81 83 88 90 98) map to the code points of the
// same number, so every byte string survives a round trip.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>

namespace midas::text {

class Cp1250 {
  public:
    // The tables are built once from ICU's converter and case folding.
    static const Cp1250& Get();

    char16_t ToUnicode(uint8_t byte) const { return toUnicode_[byte]; }

    // The byte for a code point, or -1 when Windows-1250 cannot hold it.
    int FromUnicode(char32_t codePoint) const;

    // Simple case folding restricted to the code page: the byte of the folded letter, or the byte
    // itself when its folding is not in the code page.
    uint8_t Fold(uint8_t byte) const { return fold_[byte]; }

    std::u16string ToUtf16(std::string_view bytes) const;
    std::string ToUtf8(std::string_view bytes) const;

    // Converts UTF-8 text back to Windows-1250. Returns false (and the offending code point in
    // `bad`, or U+FFFD for broken UTF-8) when the text cannot be stored.
    bool FromUtf8(std::string_view utf8, std::string& out, char32_t& bad) const;

  private:
    Cp1250();
    std::array<char16_t, 256> toUnicode_{};
    std::array<uint8_t, 256> fold_{};
    // Code points above U+007F that the code page holds, ascending, with their bytes.
    std::array<std::pair<char16_t, uint8_t>, 128> fromUnicode_{};
};

}  // namespace midas::text
