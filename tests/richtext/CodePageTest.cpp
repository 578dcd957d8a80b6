#include <gtest/gtest.h>
#include <unicode/ucnv.h>

#include "richtext/CodePage.h"
#include "text/Cp1250.h"

namespace {

using richtext::CodePage;

// The RTF reader's code pages and the text library (the converter of the store and the engine)
// each read Windows-1250 from ICU in their own way: a byte must mean the same character to both.
TEST(CodePage, Windows1250AgreesWithTheStoreAndTheEngineOnEveryByte) {
    const CodePage& page = CodePage::Windows1250();
    EXPECT_FALSE(page.IsDoubleByte());
    for (int b = 0; b < 256; ++b) {
        const auto byte = static_cast<unsigned char>(b);
        EXPECT_EQ(page.ToUnicode(byte), static_cast<char16_t>(text::cp1250::ToUnicode(byte)))
            << "byte " << b;
    }
    EXPECT_EQ(page.ToUnicode(0x90), u'\u0090');
    EXPECT_EQ(page.ToUnicode(0x8A), u'Š');
}

TEST(CodePage, EveryWindows1250ByteRoundTrips) {
    for (int b = 0; b < 256; ++b)
        EXPECT_EQ(text::cp1250::GetTable().FromUnicode(CodePage::Windows1250().ToUnicode(b)), b);
    EXPECT_EQ(text::cp1250::GetTable().FromUnicode(u'ř'), 0xF8);
    EXPECT_EQ(text::cp1250::GetTable().FromUnicode(u'€'), 0x80);
    EXPECT_EQ(text::cp1250::GetTable().FromUnicode(u'Д'), -1);
    EXPECT_EQ(text::cp1250::GetTable().FromUnicode(u'\u0080'), -1);
}

TEST(CodePage, SingleBytePages) {
    EXPECT_EQ(CodePage::Get(1252).ToUnicode(0xE8), u'è');
    EXPECT_EQ(CodePage::Get(1252).ToUnicode(0x81), u'\u0081');  // undefined in 1252
    EXPECT_EQ(CodePage::Get(1251).ToUnicode(0xC4), u'Д');
    EXPECT_EQ(CodePage::Get(10000).ToUnicode(0x95), u'ï');
    EXPECT_EQ(CodePage::Get(437).ToUnicode(0x82), u'é');
    EXPECT_EQ(CodePage::Get(850).ToUnicode(0xD5), u'ı');
    EXPECT_EQ(CodePage::Get(874).ToUnicode(0xA1), u'ก');
}

TEST(CodePage, DoubleBytePagesJoinLeadAndTrailBytes) {
    const CodePage& japanese = CodePage::Get(932);
    ASSERT_EQ(japanese.number(), 932);
    EXPECT_TRUE(japanese.IsDoubleByte());
    EXPECT_TRUE(japanese.IsLeadByte(0x93));
    EXPECT_FALSE(japanese.IsLeadByte(0xB1));  // half-width katakana stand alone
    EXPECT_FALSE(japanese.IsLeadByte('A'));
    EXPECT_EQ(japanese.ToUnicode(0x93, 0xFA), u'日');
    EXPECT_EQ(japanese.ToUnicode(0x83, 'A'), u'ア');
    EXPECT_EQ(japanese.ToUnicode(0x93, 0x20), 0);    // not a trail byte
    EXPECT_EQ(japanese.ToUnicode('A', 'B'), 0);      // not a lead byte
    EXPECT_EQ(japanese.ToUnicode(0x93), u'\uFFFD');  // a lead byte alone
    EXPECT_EQ(japanese.ToUnicode(0xB1), u'ｱ');

    std::u16string text;
    CodePage::Get(936).Decode("\xD6\xD0\xCE\xC4x\xD6 y\xD6", text);
    EXPECT_EQ(text, u"中文x\uFFFD y\uFFFD");
    text.clear();
    CodePage::Get(950).Decode("\xA4\xA4", text);
    CodePage::Get(949).Decode("\xB0\xA1", text);
    EXPECT_EQ(text, u"中가");
}

TEST(CodePage, PagesIcuCannotReadInOneOrTwoBytes) {
    EXPECT_EQ(CodePage::Find(54936), nullptr);  // GB18030: up to four bytes
    EXPECT_EQ(CodePage::Find(4242), nullptr);
    EXPECT_EQ(CodePage::Find(0), nullptr);
    EXPECT_EQ(CodePage::Find(-5), nullptr);
    EXPECT_EQ(CodePage::Get(65001).number(), 1250);  // UTF-8 is not a code page RTF bytes use
    EXPECT_EQ(CodePage::Find(1250), &CodePage::Windows1250());
}

TEST(CodePage, CharsetsStandForTheirCodePages) {
    const std::pair<int, int> cases[] = {{0, 1252},   {1, 0},      {2, 0},      {77, 10000},
                                         {128, 932},  {129, 949},  {134, 936},  {136, 950},
                                         {161, 1253}, {204, 1251}, {238, 1250}, {255, 437}};
    for (const auto& [charset, page] : cases)
        EXPECT_EQ(richtext::CodePageOfCharset(charset), page) << charset;
}

}  // namespace
