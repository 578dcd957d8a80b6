/*
 * Converts between Windows-1250 and UTF-8 through lookup tables that ICU fills on first use. The
 * constructor decodes all 256 bytes, inverts the upper half, then derives case folding from both
 * results, so its loops must keep that order. Later conversions only read the shared table.
 * Encoding stops at the first character that has no byte.
 */
#include "text/Cp1250.h"

#include <unicode/uchar.h>
#include <unicode/ucnv.h>
#include <unicode/utf8.h>

#include <algorithm>
#include <cstring>
#include <stdexcept>

namespace text::cp1250 {

namespace {

// Asks ICU for one byte; undefined bytes fall back to the code point of the same number.
char16_t DecodeByte(UConverter* conv, std::uint8_t byte) {
    UErrorCode status = U_ZERO_ERROR;
    UChar out[4];
    const char in = static_cast<char>(byte);
    ucnv_reset(conv);
    const int32_t n = ucnv_toUChars(conv, out, 4, &in, 1, &status);
    if (U_FAILURE(status) || n != 1) return byte;
    return out[0];
}

}  // namespace

const Table& GetTable() {
    // A constructor that throws leaves this uninitialised, so the next call tries again.
    static const Table table;
    return table;
}

Table::Table() {
    UErrorCode status = U_ZERO_ERROR;
    UConverter* conv = ucnv_open("windows-1250", &status);
    if (U_FAILURE(status)) throw std::runtime_error("ICU has no windows-1250 converter");
    // With the stop callback an undefined byte is an error, which DecodeByte needs for its
    // fallback; ICU's default would substitute U+FFFD.
    ucnv_setToUCallBack(conv, UCNV_TO_U_CALLBACK_STOP, nullptr, nullptr, nullptr, &status);
    for (int b = 0; b < 256; ++b) toUnicode_[b] = DecodeByte(conv, static_cast<std::uint8_t>(b));
    ucnv_close(conv);

    char16_t top = 0;
    for (int b = 0x80; b < 256; ++b) top = std::max(top, toUnicode_[b]);
    fromUnicode_.assign(std::size_t{top} + 1, 0);
    // Zero can mean "no byte" because only bytes from 0x80 up are entered. If two bytes shared a
    // code point, the lower would win.
    for (int b = 0x80; b < 256; ++b)
        if (fromUnicode_[toUnicode_[b]] == 0) fromUnicode_[toUnicode_[b]] = static_cast<uint8_t>(b);

    // Byte 0x8A (U+0160) folds to U+0161, byte 0x9A; 0xB5 folds to U+03BC, which has no byte, and
    // stays 0xB5.
    for (int b = 0; b < 256; ++b) {
        const int folded = FromUnicode(u_foldCase(toUnicode_[b], U_FOLD_CASE_DEFAULT));
        fold_[b] = static_cast<std::uint8_t>(folded >= 0 ? folded : b);
    }
}

std::string ToUtf8(std::string_view bytes) {
    const Table& table = GetTable();
    // Every character of the code page takes at most three bytes of UTF-8.
    std::string out(bytes.size() * 3, '\0');
    auto* o = reinterpret_cast<std::uint8_t*>(out.data());
    std::size_t n = 0;
    for (const char c : bytes)
        U8_APPEND_UNSAFE(o, n, table.ToUnicode(static_cast<std::uint8_t>(c)));
    out.resize(n);
    return out;
}

// `utf8` must not view `out`, which is resized before the input is read. On failure `out` is left
// empty.
bool FromUtf8(std::string_view utf8, std::string& out, char32_t& bad) {
    const Table& table = GetTable();
    // Never more bytes than the UTF-8 has; ASCII is the same in both and most text is ASCII, so
    // runs of it are copied eight bytes at a time.
    out.resize(utf8.size());
    char* o = out.data();
    const auto* s = reinterpret_cast<const std::uint8_t*>(utf8.data());
    const int32_t length = static_cast<int32_t>(utf8.size());
    int32_t i = 0;
    while (i < length) {
        std::uint64_t word = 0;
        // A set top bit in any of the eight bytes ends the run; memcpy allows unaligned reads.
        while (i + 8 <= length &&
               (std::memcpy(&word, s + i, 8), (word & 0x8080808080808080ULL) == 0)) {
            std::memcpy(o, s + i, 8);
            o += 8;
            i += 8;
        }
        // The run may have consumed the last byte, so s[i] must not be read yet.
        if (i >= length) break;
        if (s[i] < 0x80) {
            *o++ = static_cast<char>(s[i++]);
            continue;
        }
        UChar32 c;
        // Moves i past the whole sequence: C5 A0 gives U+0160, stored as the single byte 0x8A.
        U8_NEXT(s, i, length, c);
        if (c < 0) {
            bad = 0xFFFD;
            out.clear();
            return false;
        }
        const int byte = table.FromUnicode(static_cast<char32_t>(c));
        if (byte < 0) {
            bad = static_cast<char32_t>(c);
            out.clear();
            return false;
        }
        *o++ = static_cast<char>(byte);
    }
    out.resize(static_cast<std::size_t>(o - out.data()));
    return true;
}

std::optional<std::string> FromUtf8(std::string_view utf8) {
    std::string out;
    char32_t bad = 0;
    if (!FromUtf8(utf8, out, bad)) return std::nullopt;
    return out;
}

bool CanEncode(std::string_view utf8) {
    return FromUtf8(utf8).has_value();
}

}  // namespace text::cp1250
