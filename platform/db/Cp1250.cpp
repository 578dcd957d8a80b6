#include "Cp1250.h"

#include <unicode/ucnv.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <stdexcept>
#include <vector>

namespace db::cp1250 {
namespace {

// Bytes 0x80..0xFF as ICU's converter reads them; below 0x80 the code page is ASCII. The bytes
// that the code page leaves undefined map to the code points of the same number, so every byte
// string survives a round trip.
std::array<char16_t, 128> ReadHighHalf() {
    std::array<char16_t, 128> high{};
    UErrorCode status = U_ZERO_ERROR;
    UConverter* conv = ucnv_open("windows-1250", &status);
    if (U_FAILURE(status)) throw std::runtime_error("ICU has no windows-1250 converter");
    // Makes an undefined byte an error. ICU's default callback would write U+FFFD instead, which
    // counts as one good character, so the fallback below would not run and such bytes could not
    // be told apart afterwards.
    ucnv_setToUCallBack(conv, UCNV_TO_U_CALLBACK_STOP, nullptr, nullptr, nullptr, &status);
    for (int b = 0x80; b < 0x100; ++b) {
        UErrorCode one = U_ZERO_ERROR;
        UChar out[4];
        const char in = static_cast<char>(b);
        ucnv_reset(conv);
        const int32_t n = ucnv_toUChars(conv, out, 4, &in, 1, &one);
        high[b - 0x80] = U_SUCCESS(one) && n == 1 ? out[0] : static_cast<char16_t>(b);
    }
    ucnv_close(conv);
    return high;
}

const std::array<char16_t, 128>& HighHalf() {
    // Built once, by the first call that needs it; if ICU fails, the exception leaves the static
    // uninitialised and the next call tries again.
    static const std::array<char16_t, 128> high = ReadHighHalf();
    return high;
}

void AppendUtf8(std::string& out, char32_t c) {
    if (c < 0x80) {
        out += static_cast<char>(c);
    } else if (c < 0x800) {
        out += static_cast<char>(0xC0 | (c >> 6));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
        // Three bytes are enough because the table holds single UTF-16 units: U+20AC becomes E2 82
        // AC.
        out += static_cast<char>(0xE0 | (c >> 12));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    }
}

// Decodes one character at `i`, advancing it; nothing for malformed, overlong or surrogate input.
std::optional<char32_t> DecodeUtf8(std::string_view s, size_t& i) {
    const auto b0 = static_cast<unsigned char>(s[i]);
    int extra;
    char32_t c;
    char32_t min;
    if (b0 < 0x80) {
        ++i;
        return b0;
    } else if ((b0 & 0xE0) == 0xC0) {
        extra = 1, c = b0 & 0x1F, min = 0x80;
    } else if ((b0 & 0xF0) == 0xE0) {
        extra = 2, c = b0 & 0x0F, min = 0x800;
    } else if ((b0 & 0xF8) == 0xF0) {
        extra = 3, c = b0 & 0x07, min = 0x10000;
    } else {
        return std::nullopt;
    }
    if (i + extra >= s.size()) return std::nullopt;
    for (int k = 1; k <= extra; ++k) {
        const auto b = static_cast<unsigned char>(s[i + k]);
        if ((b & 0xC0) != 0x80) return std::nullopt;
        c = (c << 6) | (b & 0x3F);
    }
    // The smallest value allowed for the length catches overlong forms: C0 80 decodes to 0, which
    // is below 0x80, and is refused.
    if (c < min || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) return std::nullopt;
    i += extra + 1;
    return c;
}

}  // namespace

char32_t ToUnicode(unsigned char byte) {
    return byte < 0x80 ? byte : HighHalf()[byte - 0x80];
}

std::optional<unsigned char> FromUnicode(char32_t c) {
    if (c < 0x80) return static_cast<unsigned char>(c);
    // The byte for each character up to the highest that the code page holds (0 for none): the
    // RTF writer asks this for every character it writes.
    static const std::vector<unsigned char> bytes = [] {
        const auto& high = HighHalf();
        char32_t top = 0;
        for (const char32_t u : high) top = std::max(top, u);
        std::vector<unsigned char> table(top + 1, 0);
        for (size_t k = 0; k < high.size(); ++k)
            if (table[high[k]] == 0) table[high[k]] = static_cast<unsigned char>(0x80 + k);
        return table;
    }();
    if (c >= bytes.size() || bytes[c] == 0) return std::nullopt;
    return bytes[c];
}

std::string ToUtf8(std::string_view bytes) {
    std::string out;
    // Only a lower bound, since a byte from 0x80 up grows to two or three.
    out.reserve(bytes.size());
    for (char b : bytes) AppendUtf8(out, ToUnicode(static_cast<unsigned char>(b)));
    return out;
}

std::optional<std::string> FromUtf8(std::string_view utf8) {
    std::string out;
    // Enough for the whole result, as each character takes at least one byte of UTF-8 and gives
    // exactly one here.
    out.reserve(utf8.size());
    for (size_t i = 0; i < utf8.size();) {
        const auto c = DecodeUtf8(utf8, i);
        if (!c) return std::nullopt;
        const auto b = FromUnicode(*c);
        if (!b) return std::nullopt;
        out += static_cast<char>(*b);
    }
    return out;
}

bool CanEncode(std::string_view utf8) {
    return FromUtf8(utf8).has_value();
}

}  // namespace db::cp1250
