/*
 * Checks the Windows-1250 conversion both ways. Decoding is compared byte by byte with iconv,
 * which also settles which bytes count as defined. The remaining tests send all 256 byte values to
 * UTF-8 and back, and run a table of texts that either encode to known bytes or are refused.
 */
#include <gtest/gtest.h>
#include <iconv.h>

#include "text/Cp1250.h"

namespace {

namespace cp = text::cp1250;

// glibc's converter as an independent reference for the defined bytes.
std::string IconvToUtf8(unsigned char byte) {
    iconv_t cd = iconv_open("UTF-8", "CP1250");
    // A missing converter gives a question mark, not an empty string, so the comparison fails
    // instead of skipping the bytes as undefined.
    if (cd == reinterpret_cast<iconv_t>(-1)) return "?";
    char in[1] = {static_cast<char>(byte)};
    char out[8];
    char* inp = in;
    char* outp = out;
    size_t inLeft = 1, outLeft = sizeof out;
    const size_t r = iconv(cd, &inp, &inLeft, &outp, &outLeft);
    iconv_close(cd);
    if (r == static_cast<size_t>(-1)) return "";
    // iconv has moved outp past the last byte written. Byte 0 thus gives a string of length one,
    // not an empty one, and is compared too.
    return std::string(out, outp);
}

TEST(Cp1250, DefinedBytesMatchTheSystemConverter) {
    for (int b = 0; b < 256; ++b) {
        const std::string reference = IconvToUtf8(static_cast<unsigned char>(b));
        if (reference.empty()) continue;  // undefined in the code page
        EXPECT_EQ(cp::ToUtf8(std::string(1, static_cast<char>(b))), reference) << "byte " << b;
    }
}

TEST(Cp1250, EveryByteSurvivesARoundTripIncludingTheUndefinedOnes) {
    std::string all;
    for (int b = 0; b < 256; ++b) all += static_cast<char>(b);
    const auto back = cp::FromUtf8(cp::ToUtf8(all));
    ASSERT_TRUE(back.has_value());
    EXPECT_EQ(*back, all);
    // Undefined bytes map to the code point of the same number, such as 0x81 to U+0081, which
    // keeps the round trip lossless.
    for (unsigned char b : {0x81, 0x83, 0x88, 0x90, 0x98}) EXPECT_EQ(cp::ToUnicode(b), char32_t(b));
}

TEST(Cp1250, TextsThatCannotBeHeldAreRefused) {
    struct Case {
        const char* utf8;
        const char* expectedBytes;  // nullptr: refused
    };
    const Case cases[] = {
        {"Žluťoučký kůň", "\x8Elu\x9Dou\xE8k\xFD k\xF9\xF2"},
        {"€ „x“", "\x80 \x84x\x93"},
        {"ø", nullptr},  // Danish letter, not in the code page
        {"日本", nullptr},
        {"\xF0\x9F\x98\x80", nullptr},  // emoji
        {"\xC3", nullptr},              // truncated sequence
        {"\xC0\xAF", nullptr},          // overlong
        {"\xED\xA0\x80", nullptr},      // surrogate
    };
    for (const Case& c : cases) {
        const auto bytes = cp::FromUtf8(c.utf8);
        // CanEncode must agree with FromUtf8 on every row.
        EXPECT_EQ(cp::CanEncode(c.utf8), c.expectedBytes != nullptr) << c.utf8;
        if (c.expectedBytes)
            EXPECT_EQ(bytes, std::optional<std::string>(c.expectedBytes)) << c.utf8;
        else
            EXPECT_FALSE(bytes.has_value()) << c.utf8;
    }
}

}  // namespace
