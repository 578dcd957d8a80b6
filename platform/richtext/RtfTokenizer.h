// RTF's bytes as tokens: the one loop over them that the reader and the TextSieve both pull from,
// so the two cannot read the same bytes differently. Header-only and allocation-free: the sieve
// calls it for every description a search cannot rule out from its letters, and each token must
// cost no more than the byte loop it replaces.
#pragma once

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "richtext/RtfSyntax.h"

namespace richtext::rtf {

enum class TokenKind : std::uint8_t {
    End,          // no bytes left, or a backslash that ends them
    GroupOpen,    // {
    GroupClose,   // }
    Word,         // a control word other than \bin: `word`
    Binary,       // \binN: `word`, and in `text` the N bytes it holds (fewer where the input ends)
    Symbol,       // a backslash and one character that is not a letter, \' aside: `symbol`, `byte`
    Hex,          // \'hh: `hex`, -1 when no hex digit followed the quote
    Text,         // `text`: bytes that are none of \ { } and no control byte; never empty
    ControlByte,  // `byte`: a control byte other than CR and LF, which RTF ignores
};

struct Token {
    TokenKind kind = TokenKind::End;
    Symbol symbol = Symbol::Nothing;
    char byte = 0;
    int hex = -1;
    std::string_view text;
    WordToken word;
};

// Where SkipGroup stopped.
enum class Skipped : std::uint8_t {
    Closed,   // before the brace that closes the group
    End,      // at the end of the bytes
    TooDeep,  // after a brace that would open more groups inside it than allowed
    Stopped,  // after a control word that the caller stopped at
};

class Tokenizer {
  public:
    explicit Tokenizer(std::string_view in) : p_(in.data()), end_(in.data() + in.size()) {}

    inline Token Next();

    // Passes over the rest of the current group, the groups inside it and the data of their \bin
    // words, making tokens only of the control words (Word and Binary), which it hands to
    // `stop(token)`: it stops after one where that returns true. `deeper` is how many groups may
    // open inside it.
    template <typename Stop>
    inline Skipped SkipGroup(int deeper, Stop stop);

    // The bytes not yet taken.
    std::string_view Rest() const { return {p_, static_cast<std::size_t>(end_ - p_)}; }

  private:
    inline Token ControlSequence();
    inline WordToken ScanWord();
    inline int ScanHex();
    // The first backslash or brace from p_ on, or control byte where `controlBytes` says so.
    template <bool controlBytes>
    inline const char* FindStop() const;

    const char* p_;
    const char* const end_;
};

namespace detail {

// The bytes that end a run of text.
inline constexpr auto kEndsText = [] {
    std::array<bool, 256> table{};
    for (int b = 0; b < 0x20; ++b) table[static_cast<std::size_t>(b)] = true;
    table['\\'] = table['{'] = table['}'] = true;
    return table;
}();

inline bool EndsText(char c) {
    return kEndsText[static_cast<unsigned char>(c)];
}

}  // namespace detail

inline Token Tokenizer::Next() {
    Token token;
    while (p_ != end_) {
        const char c = *p_;
        switch (c) {
            case '{':
                ++p_;
                token.kind = TokenKind::GroupOpen;
                return token;
            case '}':
                ++p_;
                token.kind = TokenKind::GroupClose;
                return token;
            case '\\':
                ++p_;
                return ControlSequence();
            case '\r':
            case '\n':
                ++p_;
                continue;
            default:
                break;
        }
        if (static_cast<unsigned char>(c) < 0x20) {
            ++p_;
            token.kind = TokenKind::ControlByte;
            token.byte = c;
            return token;
        }
        const char* const start = p_;
        p_ = FindStop<true>();
        token.kind = TokenKind::Text;
        token.text = std::string_view(start, static_cast<std::size_t>(p_ - start));
        return token;
    }
    return token;
}

inline Token Tokenizer::ControlSequence() {
    Token token;
    if (p_ == end_) return token;
    const char c = *p_;
    if (IsLetter(c)) {
        token.word = ScanWord();
        if (token.word.word != "bin") {
            token.kind = TokenKind::Word;
            return token;
        }
        // Its bytes are data, whatever they look like.
        token.kind = TokenKind::Binary;
        const long long count = token.word.HasParam() ? token.word.Param() : 0;
        const char* const start = p_;
        if (count > 0) p_ += std::min<long long>(count, end_ - p_);
        token.text = std::string_view(start, static_cast<std::size_t>(p_ - start));
        return token;
    }
    ++p_;
    token.byte = c;
    token.symbol = SymbolOf(c);
    if (token.symbol == Symbol::Hex) {
        token.kind = TokenKind::Hex;
        token.hex = ScanHex();
        return token;
    }
    token.kind = TokenKind::Symbol;
    return token;
}

// The letters, a '-' only where a digit follows, the digits and the one blank that ends the word.
inline WordToken Tokenizer::ScanWord() {
    const char* p = p_;
    while (p != end_ && IsLetter(*p)) ++p;
    WordToken token;
    token.word = std::string_view(p_, static_cast<std::size_t>(p - p_));
    token.negative = end_ - p > 1 && *p == '-' && IsDigit(p[1]);
    p += token.negative;
    const char* const digits = p;
    while (p != end_ && IsDigit(*p)) ++p;
    token.digits = std::string_view(digits, static_cast<std::size_t>(p - digits));
    if (p != end_ && *p == ' ') ++p;
    p_ = p;
    return token;
}

// One or two hex digits after the quote.
inline int Tokenizer::ScanHex() {
    int value = -1;
    if (p_ != end_ && IsHexDigit(*p_)) {
        value = HexValue(*p_++);
        if (p_ != end_ && IsHexDigit(*p_)) value = value * 16 + HexValue(*p_++);
    }
    return value;
}

template <typename Stop>
inline Skipped Tokenizer::SkipGroup(int deeper, Stop stop) {
    int depth = 0;
    for (;;) {
        p_ = FindStop<false>();
        if (p_ == end_) return Skipped::End;
        switch (*p_++) {
            case '{':
                if (depth >= deeper) return Skipped::TooDeep;
                ++depth;
                break;
            case '}':
                if (depth == 0) {
                    --p_;
                    return Skipped::Closed;
                }
                --depth;
                break;
            default:
                if (p_ != end_ && IsLetter(*p_)) {
                    if (stop(ControlSequence())) return Skipped::Stopped;
                } else if (p_ != end_) {
                    ++p_;  // a control symbol; the digits of \' are no backslash or brace
                }
        }
    }
}

template <bool controlBytes>
inline const char* Tokenizer::FindStop() const {
    const char* p = p_;
#if defined(__SSE2__)
    // Sixteen bytes at a time: the runs between escapes of accented letters are short, but whole
    // paragraphs of ASCII and skipped pictures are not.
    const __m128i backslash = _mm_set1_epi8('\\');
    const __m128i open = _mm_set1_epi8('{');
    const __m128i close = _mm_set1_epi8('}');
    const __m128i lastControl = _mm_set1_epi8(0x1F);
    for (; end_ - p >= 16; p += 16) {
        const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
        __m128i stops =
            _mm_or_si128(_mm_cmpeq_epi8(v, backslash),
                         _mm_or_si128(_mm_cmpeq_epi8(v, open), _mm_cmpeq_epi8(v, close)));
        // max(v, 0x1F) == 0x1F, unsigned: a control byte.
        if constexpr (controlBytes)
            stops = _mm_or_si128(stops, _mm_cmpeq_epi8(_mm_max_epu8(v, lastControl), lastControl));
        const int mask = _mm_movemask_epi8(stops);
        if (mask != 0) return p + __builtin_ctz(static_cast<unsigned>(mask));
    }
#endif
    if constexpr (controlBytes) {
        while (p != end_ && !detail::EndsText(*p)) ++p;
    } else {
        while (p != end_ && *p != '\\' && *p != '{' && *p != '}') ++p;
    }
    return p;
}

}  // namespace richtext::rtf
