// Numbers and colours in a page's content stream: short, exact to a hundredth, never malformed.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

#include "pdf/Content.h"

namespace {

// Rounding comes before trailing zeros are dropped, so 0.999 gives 1 and -0.004 gives 0 without a
// minus sign. Large magnitudes stop at 1000000000000, and NaN and infinity become 0, since PDF has
// no exponent form and no word for either.
TEST(Content, NumbersKeepHundredthsInTheirShortestForm) {
    const struct {
        double value;
        const char* written;
    } cases[] = {
        {0, "0 "},
        {3, "3 "},
        {-3, "-3 "},
        {1.5, "1.5 "},
        {0.05, "0.05 "},
        {-0.05, "-0.05 "},
        {12.345, "12.35 "},
        {7.004, "7 "},
        {-0.004, "0 "},
        {0.999, "1 "},
        {841.89, "841.89 "},
        {1e20, "1000000000000 "},
        {-1e20, "-1000000000000 "},
        {std::numeric_limits<double>::quiet_NaN(), "0 "},
        {std::numeric_limits<double>::infinity(), "0 "},
    };
    for (const auto& c : cases) {
        pdf::Content content;
        content.Number(c.value);
        EXPECT_EQ(content.Bytes(), c.written) << c.value;
    }
}

TEST(Content, ColoursTellEveryLevelApart) {
    pdf::Content content;
    content.Rgb(0, 255, 128).Op("rg");
    EXPECT_EQ(content.Bytes(), "0 1 0.502 rg\n");
    // Neighbouring levels stay apart, so a colour comes back as it was given.
    std::string previous;
    for (int level = 0; level < 256; ++level) {
        pdf::Content one;
        one.Rgb(level, level, level);
        EXPECT_NE(one.Bytes(), previous) << level;
        // std::stod stops at the first space and so reads the red part alone. Level 128 is written
        // as 0.502, and 0.502 * 255 = 128.01 rounds back to 128.
        EXPECT_NEAR(std::stod(one.Bytes()) * 255, level, 0.5) << level;
        previous = one.Bytes();
    }
}

TEST(Content, GlyphCodesAreFourHexadecimalDigits) {
    pdf::Content content;
    // The codes follow one another without a separator, so the leading zeros of 00A3 are needed to
    // keep the later ones aligned.
    for (const uint16_t code : {0x0000, 0x00A3, 0xBEEF, 0xFFFF}) content.Hex16(code);
    EXPECT_EQ(content.Bytes(), "000000A3BEEFFFFF");
}

}  // namespace
