// The tokens that the reader and the find-next's quick test both take the RTF bytes as.
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <string_view>

#include "richtext/RtfTokenizer.h"

namespace {

using richtext::rtf::Skipped;
using richtext::rtf::Token;
using richtext::rtf::Tokenizer;
using richtext::rtf::TokenKind;

std::string Hex(int value) {
    static constexpr char kDigits[] = "0123456789abcdef";
    return {kDigits[(value >> 4) & 15], kDigits[value & 15]};
}

std::string Describe(const Token& token) {
    switch (token.kind) {
        case TokenKind::End:
            return "end";
        case TokenKind::GroupOpen:
            return "{";
        case TokenKind::GroupClose:
            return "}";
        case TokenKind::Word:
            return "w:" + std::string(token.word.word) + (token.word.negative ? "-" : "") +
                   std::string(token.word.digits);
        case TokenKind::Binary:
            return "bin" + std::to_string(token.word.Param()) + ":" + std::string(token.text);
        case TokenKind::Symbol:
            return std::string("s:") + token.byte;
        case TokenKind::Hex:
            return token.hex < 0 ? "h:none" : "h:" + Hex(token.hex);
        case TokenKind::Text:
            return "t:" + std::string(token.text);
        case TokenKind::ControlByte:
            return "c:" + Hex(token.byte);
    }
    return "?";
}

// Every token up to the end, blank-separated.
std::string Tokens(std::string_view bytes) {
    Tokenizer tokens(bytes);
    std::string out;
    for (Token token = tokens.Next();; token = tokens.Next()) {
        out += Describe(token);
        if (token.kind == TokenKind::End) return out;
        out += ' ';
    }
}

TEST(RtfTokenizerTest, SplitsTheBytesIntoTokens) {
    const struct {
        std::string_view bytes;
        const char* tokens;
    } cases[] = {
        {"{\\b0 x}", "{ w:b0 t:x } end"},
        // One blank ends a word; a minus is the parameter's only where a digit follows.
        {"\\fs-20  a\\f-x\\li-", "w:fs-20 t: a w:f t:-x w:li t:- end"},
        {"\\'e8\\'4\\'g\\'", "h:e8 h:04 h:none t:g h:none end"},
        // CR and LF are no text and end a run; other control bytes are tokens of their own.
        {"ab\r\ncd\n", "t:ab t:cd end"},
        {"\ta\x01z", "c:09 t:a c:01 t:z end"},
        {"\\\\\\{\\}\\~\\_\\*\\-\\\r\n", "s:\\ s:{ s:} s:~ s:_ s:* s:- s:\r end"},
        // \bin's bytes are data, whatever they hold, and no more than the input has.
        {"\\bin3 a{}b", "bin3:a{} t:b end"},
        {"\\bin2\\}x", "bin2:\\} t:x end"},
        {"\\bin9 ab", "bin9:ab end"},
        {"\\bin-2 x\\bin y", "bin-2: t:x bin0: t:y end"},
        {"\\binary1 x", "w:binary1 t:x end"},
        // A backslash that ends the bytes stands for nothing.
        {"a\\", "t:a end"},
        {"", "end"},
        // Bytes above 0x7F are text.
        {"\x80\xff\xe8 Konec.\x7f", "t:\x80\xff\xe8 Konec.\x7f end"},
    };
    for (const auto& c : cases) EXPECT_EQ(Tokens(c.bytes), c.tokens) << c.bytes;
}

// A run of text ends exactly at its first backslash, brace or control byte, wherever that falls
// against the sixteen bytes looked at in one go.
TEST(RtfTokenizerTest, TextRunsEndAtTheFirstByteThatIsNoText) {
    const auto endsText = [](char c) {
        return c == '\\' || c == '{' || c == '}' || static_cast<unsigned char>(c) < 0x20;
    };
    std::mt19937 rng(3);
    const std::string alphabet = std::string("ab \x7f\x80\xe8\xff{}\\\t\r\n\x1f\x20", 15);
    for (int round = 0; round < 2000; ++round) {
        std::string bytes(1 + rng() % 70, 'x');
        for (char& c : bytes)
            if (rng() % 8 == 0) c = alphabet[rng() % alphabet.size()];
        Tokenizer tokens(bytes);
        for (Token token = tokens.Next(); token.kind != TokenKind::End; token = tokens.Next()) {
            if (token.kind != TokenKind::Text) continue;
            const std::size_t end =
                static_cast<std::size_t>(token.text.data() - bytes.data()) + token.text.size();
            ASSERT_FALSE(token.text.empty());
            for (const char c : token.text) ASSERT_FALSE(endsText(c)) << round;
            ASSERT_TRUE(end == bytes.size() || endsText(bytes[end])) << round;
            ASSERT_EQ(tokens.Rest().data(), bytes.data() + end);
        }
    }
}

TEST(RtfTokenizerTest, SkipsAGroupUpToItsClosingBrace) {
    const auto never = [](const Token&) { return false; };
    const struct {
        std::string_view bytes;  // the rest of a group, after its opening brace
        int deeper;
        Skipped skipped;
        std::string_view rest;
    } cases[] = {
        {"a{b{c}}\\}\\{\\'7d d}e}", 10, Skipped::Closed, "}e}"},
        {"\\bin2 }}x}y", 10, Skipped::Closed, "}y"},
        {"\\bin9 }}", 10, Skipped::End, ""},
        {"{{}}", 1, Skipped::TooDeep, "}}"},
        {"{{}}}", 2, Skipped::Closed, "}"},
        {"\\pict x", 10, Skipped::End, ""},
        {"\\", 10, Skipped::End, ""},
    };
    for (const auto& c : cases) {
        Tokenizer tokens(c.bytes);
        EXPECT_EQ(tokens.SkipGroup(c.deeper, never), c.skipped) << c.bytes;
        EXPECT_EQ(tokens.Rest(), c.rest) << c.bytes;
    }
    // The caller sees every control word, \bin too, and may stop after any.
    Tokenizer tokens("\\f1{\\fcharset128 x\\bin1 \\u}\\ud}");
    std::string seen;
    EXPECT_EQ(tokens.SkipGroup(10,
                               [&](const Token& word) {
                                   seen += Describe(word) + " ";
                                   return word.word.word == "fcharset";
                               }),
              Skipped::Stopped);
    EXPECT_EQ(seen, "w:f1 w:fcharset128 ");
    // The data of \bin swallows the backslash of \u: the inner group closes, not a word.
    EXPECT_EQ(tokens.SkipGroup(0, never), Skipped::Closed);
    EXPECT_EQ(tokens.Rest(), "}\\ud}");
}

}  // namespace
