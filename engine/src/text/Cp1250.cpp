/*
 * Builds the Windows-1250 tables from ICU once, on the first call of Get, and converts text by
 * looking bytes up in them. Decoding indexes toUnicode_ directly, while encoding searches the
 * sorted fromUnicode_ for anything above ASCII. The tables do not change after construction, so
 * the conversions share them without locking.
 */
#include "text/Cp1250.h"

#include <unicode/uchar.h>
#include <unicode/ucnv.h>
#include <unicode/utf8.h>

#include <algorithm>
#include <cstring>
#include <stdexcept>

namespace midas::text {

namespace {

// Asks ICU for one byte; undefined bytes fall back to the code point of the same number.
char16_t DecodeByte(UConverter* conv, uint8_t byte) {
    UErrorCode status = U_ZERO_ERROR;
    UChar out[4];
    const char in = static_cast<char>(byte);
    ucnv_reset(conv);
    const int32_t n = ucnv_toUChars(conv, out, 4, &in, 1, &status);
    // The byte itself stands in for a failed conversion, which keeps undefined bytes distinct from
    // each other.
    if (U_FAILURE(status) || n != 1) return byte;
    return out[0];
}

}  // namespace

const Cp1250& Cp1250::Get() {
    static const Cp1250 instance;
    return instance;
}

Cp1250::Cp1250() {
    UErrorCode status = U_ZERO_ERROR;
    UConverter* conv = ucnv_open("windows-1250", &status);
    if (U_FAILURE(status)) throw std::runtime_error("ICU has no windows-1250 converter");
    // Makes an undefined byte an error that DecodeByte can see; ICU's default would substitute
    // U+FFFD and report success.
    ucnv_setToUCallBack(conv, UCNV_TO_U_CALLBACK_STOP, nullptr, nullptr, nullptr, &status);
    for (int b = 0; b < 256; ++b) toUnicode_[b] = DecodeByte(conv, static_cast<uint8_t>(b));
    ucnv_close(conv);
    for (int b = 0x80; b < 256; ++b)
        fromUnicode_[b - 0x80] = {toUnicode_[b], static_cast<uint8_t>(b)};
    // Must come before the folding loop, whose FromUnicode calls do a binary search here.
    std::sort(fromUnicode_.begin(), fromUnicode_.end());

    for (int b = 0; b < 256; ++b) {
        // Byte 8A (U+0160) folds to U+0161, byte 9A. The micro sign B5 folds to U+03BC, which the
        // code page lacks, so it stays B5.
        const int folded = FromUnicode(u_foldCase(toUnicode_[b], U_FOLD_CASE_DEFAULT));
        fold_[b] = static_cast<uint8_t>(folded >= 0 ? folded : b);
    }
}

int Cp1250::FromUnicode(char32_t codePoint) const {
    if (codePoint < 0x80) return static_cast<int>(codePoint);
    if (codePoint > 0xFFFF) return -1;
    // Finds the first entry not below the code point, so a hit still needs the equality test:
    // U+20AC gives 80.
    const auto it = std::lower_bound(
        fromUnicode_.begin(), fromUnicode_.end(), static_cast<char16_t>(codePoint),
        [](const std::pair<char16_t, uint8_t>& e, char16_t c) { return e.first < c; });
    return it != fromUnicode_.end() && it->first == codePoint ? it->second : -1;
}

std::u16string Cp1250::ToUtf16(std::string_view bytes) const {
    std::u16string out(bytes.size(), u'\0');
    for (size_t i = 0; i < bytes.size(); ++i) out[i] = toUnicode_[static_cast<uint8_t>(bytes[i])];
    return out;
}

std::string Cp1250::ToUtf8(std::string_view bytes) const {
    std::string out;
    out.reserve(bytes.size() + bytes.size() / 8);
    for (const char c : bytes) {
        const char16_t u = toUnicode_[static_cast<uint8_t>(c)];
        if (u < 0x80) {
            out.push_back(static_cast<char>(u));
        } else if (u < 0x800) {
            // U+0161 becomes C5 A1. Table entries are single 16-bit units, so three bytes are the
            // longest form.
            out.push_back(static_cast<char>(0xC0 | (u >> 6)));
            out.push_back(static_cast<char>(0x80 | (u & 0x3F)));
        } else {
            out.push_back(static_cast<char>(0xE0 | (u >> 12)));
            out.push_back(static_cast<char>(0x80 | ((u >> 6) & 0x3F)));
            out.push_back(static_cast<char>(0x80 | (u & 0x3F)));
        }
    }
    return out;
}

// `utf8` must not view `out`, which is resized before the text is read. On failure `out` is left
// empty; on success `bad` is untouched.
bool Cp1250::FromUtf8(std::string_view utf8, std::string& out, char32_t& bad) const {
    // Never more bytes than the UTF-8 has; ASCII is the same in both and most text is ASCII, so
    // runs of it are copied eight bytes at a time.
    out.resize(utf8.size());
    char* o = out.data();
    const auto* s = reinterpret_cast<const uint8_t*>(utf8.data());
    const int32_t length = static_cast<int32_t>(utf8.size());
    int32_t i = 0;
    while (i < length) {
        uint64_t word = 0;
        // A set high bit in any of the eight bytes ends the run. Output never gets ahead of input,
        // so the eight-byte write stays inside `out`.
        while (i + 8 <= length &&
               (std::memcpy(&word, s + i, 8), (word & 0x8080808080808080ULL) == 0)) {
            std::memcpy(o, s + i, 8);
            o += 8;
            i += 8;
        }
        if (i >= length) break;
        if (s[i] < 0x80) {
            *o++ = static_cast<char>(s[i++]);
            continue;
        }
        UChar32 c;
        // Moves i past the whole sequence and makes c negative when it is malformed.
        U8_NEXT(s, i, length, c);
        if (c < 0) {
            bad = 0xFFFD;
            out.clear();
            return false;
        }
        const int byte = FromUnicode(static_cast<char32_t>(c));
        if (byte < 0) {
            bad = static_cast<char32_t>(c);
            out.clear();
            return false;
        }
        *o++ = static_cast<char>(byte);
    }
    // Cuts off the unused tail: 61 C5 A1 becomes 61 9A, two bytes of three.
    out.resize(static_cast<size_t>(o - out.data()));
    return true;
}

}  // namespace midas::text
