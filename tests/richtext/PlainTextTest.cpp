#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>

#include "richtext/PlainText.h"
#include "richtext/RtfReader.h"

namespace {

std::string ReadSample(const std::string& name) {
    std::ifstream in(std::string(ZB_RICHTEXT_SAMPLES) + "/" + name, std::ios::binary);
    EXPECT_TRUE(in) << "missing sample " << name;
    std::ostringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

struct SampleCase {
    const char* file;
    const char* expected;  // UTF-8
};

// Names the row in test output.
void PrintTo(const SampleCase& c, std::ostream* os) {
    *os << c.file;
}

class PlainTextOfSample : public testing::TestWithParam<SampleCase> {};

TEST_P(PlainTextOfSample, GivesTheViewsText) {
    EXPECT_EQ(richtext::PlainTextUtf8(ReadSample(GetParam().file)), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(
    Samples, PlainTextOfSample,
    testing::Values(
        SampleCase{"richedit.rtf", "Klíč tu\ndruhý řádek\tkonec\nPěížrně koň"},
        SampleCase{"unicode.rtf", "A€B\uF020CD≥EFGčH😀I😀J"},
        SampleCase{"destinations.rtf", "Before afterlink and  end\n1.\tItem\nbin\ntail"},
        SampleCase{"codepages.rtf", "café Да č"},
        SampleCase{"special.rtf", "one\ntwo three—x{y}z\\w opthyph shown\nnext“q”•"},
        SampleCase{"plain-cp1250.txt", "Příliš žluťoučký kůň\núpěl\nďábelské ódy\n\nend"},
        SampleCase{"truncated.rtf", "first\nsecond bold"},
        SampleCase{"empty-last-paragraph.rtf", "a\n"}, SampleCase{"text-after-end.rtf", "a"}),
    [](const testing::TestParamInfo<SampleCase>& info) {
        std::string name;
        for (const char* p = info.param.file; *p && *p != '.'; ++p)
            name += std::isalnum(static_cast<unsigned char>(*p)) ? *p : '_';
        return name;
    });

struct InlineCase {
    const char* name;
    std::string bytes;
    const char* expected;
};

// Names the row in test output.
void PrintTo(const InlineCase& c, std::ostream* os) {
    *os << c.name;
}

class PlainTextOfBytes : public testing::TestWithParam<InlineCase> {};

TEST_P(PlainTextOfBytes, GivesTheViewsText) {
    EXPECT_EQ(richtext::PlainTextUtf8(GetParam().bytes), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, PlainTextOfBytes,
    testing::Values(
        InlineCase{"Empty", "", ""}, InlineCase{"EmptyDocument", "{\\rtf1}", ""},
        InlineCase{"OnlyAParagraphMark", "{\\rtf1\\par}", ""},
        InlineCase{"NotRtfIsWindows1250", "{\\rt \xe8", "{\\rt č"},
        InlineCase{"UndefinedBytesSurvive", "\x81\x83\x88\x90\x98",
                   "\u0081\u0083\u0088\u0090\u0098"},
        InlineCase{"NoBreakSpaceInPlainText",
                   "a\xa0"
                   "b",
                   "a b"},
        InlineCase{"UnicodeFallbackStopsAtGroupEnd", "{\\rtf1\\uc3{\\u269 a}bc}", "čbc"},
        InlineCase{"UnicodeFallbackSkipsControlWord", "{\\rtf1\\u269\\b x}", "čx"},
        InlineCase{"HugeNumbersAreClamped",
                   "{\\rtf1\\fs99999999999999999999\\cf123456789012 x\\u99999999999999?y}",
                   "x\uFFFDy"},
        InlineCase{"BadHexIsIgnored", "{\\rtf1 a\\'zzb\\'4}", "azzb\x04"},
        InlineCase{"BinLengthPastTheEnd", "{\\rtf1 a{\\pict\\bin999999 xyz", "a"},
        InlineCase{"BackslashAtTheEnd", "{\\rtf1 a\\", "a"},
        InlineCase{"LiteralTabAndControlBytes",
                   "{\\rtf1 a\tb\x01\x02"
                   "c}",
                   "a\tbc"},
        InlineCase{"EscapedNewlineIsParagraph", "{\\rtf1 a\\\nb}", "a\nb"}),
    [](const testing::TestParamInfo<InlineCase>& info) { return info.param.name; });

TEST(PlainText, TooDeepNestingIsAnErrorAndPlainTextShowsTheBytes) {
    const std::string deep = "{\\rtf1 " + std::string(richtext::kMaxRtfDepth + 1, '{') + "x";
    struct NullSink : richtext::RtfSink {
        void Text(std::u16string_view, const richtext::TextFormat&) override {}
        void EndParagraph(const richtext::ParagraphFormat&, const richtext::TextFormat&) override {}
        void StartParagraph() override {}
    } sink;
    EXPECT_THROW(richtext::ReadRtf(deep, sink), richtext::RtfError);
    EXPECT_EQ(richtext::PlainTextUtf8(deep), deep);

    const std::string allowed = "{\\rtf1 " + std::string(richtext::kMaxRtfDepth - 1, '{') + "x";
    EXPECT_EQ(richtext::PlainTextUtf8(allowed), "x");
}

TEST(PlainText, Utf16PositionsCountSurrogatesLikeTheView) {
    const std::u16string text = richtext::PlainTextUtf16("{\\rtf1 a\\u55357?\\u56832?b\\par c}");
    EXPECT_EQ(text, u"a\U0001F600b\nc");
    EXPECT_EQ(text.size(), 6u);
}

TEST(PlainText, Utf8MarksUnpairedSurrogates) {
    EXPECT_EQ(richtext::ToUtf8(u"a\xD800"
                               "b\xDC00"),
              "a\uFFFDb\uFFFD");
}

}  // namespace
