#include <gtest/gtest.h>
#include <unicode/ucnv.h>

#include "richtext/CodePage.h"

namespace {

using richtext::CodePage;

TEST(CodePage, Windows1250AgreesWithIcuOnEveryDefinedByte) {
    UErrorCode status = U_ZERO_ERROR;
    UConverter* conv = ucnv_open("windows-1250", &status);
    ASSERT_TRUE(U_SUCCESS(status));
    for (int b = 0; b < 256; ++b) {
        if (b == 0x81 || b == 0x83 || b == 0x88 || b == 0x90 || b == 0x98) continue;
        const char in = static_cast<char>(b);
        UChar out[4];
        status = U_ZERO_ERROR;
        ucnv_reset(conv);
        ASSERT_EQ(ucnv_toUChars(conv, out, 4, &in, 1, &status), 1) << b;
        EXPECT_EQ(CodePage::Windows1250().ToUnicode(b), out[0]) << "byte " << b;
    }
    ucnv_close(conv);
}

TEST(CodePage, EveryWindows1250ByteRoundTrips) {
    for (int b = 0; b < 256; ++b)
        EXPECT_EQ(richtext::EncodeWindows1250(CodePage::Windows1250().ToUnicode(b)), b);
    EXPECT_EQ(CodePage::Windows1250().ToUnicode(0x90), u'\u0090');
    EXPECT_EQ(richtext::EncodeWindows1250(u'ř'), 0xF8);
    EXPECT_EQ(richtext::EncodeWindows1250(u'é'), 0xE9);
    EXPECT_EQ(richtext::EncodeWindows1250(u'€'), 0x80);
    EXPECT_EQ(richtext::EncodeWindows1250(u'Д'), -1);
    EXPECT_EQ(richtext::EncodeWindows1250(u'\u0080'), -1);
}

TEST(CodePage, OtherPagesAndCharsets) {
    EXPECT_EQ(CodePage::Get(1252).ToUnicode(0xE8), u'è');
    EXPECT_EQ(CodePage::Get(1252).ToUnicode(0x81), u'\u0081');  // undefined in 1252
    EXPECT_EQ(CodePage::Get(1251).ToUnicode(0xC4), u'Д');
    EXPECT_EQ(CodePage::Get(932).number(), 1250);  // not a single-byte page
    EXPECT_EQ(richtext::CodePageOfCharset(238), 1250);
    EXPECT_EQ(richtext::CodePageOfCharset(0), 1252);
    EXPECT_EQ(richtext::CodePageOfCharset(1), 0);
}

}  // namespace
