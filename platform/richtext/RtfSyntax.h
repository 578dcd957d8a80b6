// The pieces of RTF's syntax: letters, digits and hex digits, what a control symbol stands for
// and a control word's parameter. The tokenizer (RtfTokenizer.h) splits the bytes by them; what a
// word does to the text is the words table's (RtfWords.h, RoleOfControlWord).
#pragma once

#include <algorithm>
#include <array>
#include <cstddef>
#include <string_view>

namespace richtext::rtf {

inline bool IsLetter(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}
inline bool IsDigit(char c) {
    return c >= '0' && c <= '9';
}
inline bool IsHexDigit(char c) {
    return IsDigit(c) || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}
inline int HexValue(char c) {
    return c <= '9' ? c - '0' : (c | 0x20) - 'a' + 10;
}

// What a control symbol, a backslash and one character that is not a letter, stands for.
enum class Symbol {
    Hex,            // \'hh: a byte given by its value
    Literal,        // \\, \{, \}: the character itself, a byte of text
    Star,           // \*: the group is a destination to skip unless its word is known
    NoBreakSpace,   // \~: U+00A0
    NoBreakHyphen,  // \_: U+2011
    Break,          // a backslash before CR or LF ends a paragraph
    Nothing,        // \- optional hyphen, \| and \: index marks, and any other
};

// A table, as scanners ask it for every control symbol.
inline constexpr auto kSymbols = [] {
    std::array<Symbol, 256> table{};
    table.fill(Symbol::Nothing);
    table['\''] = Symbol::Hex;
    table['\\'] = table['{'] = table['}'] = Symbol::Literal;
    table['*'] = Symbol::Star;
    table['~'] = Symbol::NoBreakSpace;
    table['_'] = Symbol::NoBreakHyphen;
    table['\r'] = table['\n'] = Symbol::Break;
    return table;
}();

inline Symbol SymbolOf(char c) {
    return kSymbols[static_cast<unsigned char>(c)];
}

struct WordToken {
    std::string_view word;    // its letters
    std::string_view digits;  // its parameter's digits, without the sign; empty for none
    bool negative = false;

    bool HasParam() const { return !digits.empty(); }
    // The parameter, 0 for none; held to 2^40 either way, which no word takes in earnest.
    long long Param() const {
        long long value = 0;
        for (const char c : digits) value = std::min<long long>(value * 10 + (c - '0'), 1LL << 40);
        return negative ? -value : value;
    }
};

}  // namespace richtext::rtf
