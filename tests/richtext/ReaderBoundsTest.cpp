// Hostile RTF of about a megabyte: what the reader hands its sink must stay in proportion to the
// input, whatever the nesting, the runs of control words or escapes, or the numbers in them.
#include <gtest/gtest.h>

#include <algorithm>
#include <ostream>
#include <string>

#include "richtext/PlainText.h"
#include "richtext/RtfReader.h"

namespace {

constexpr std::size_t kMegabyte = 1 << 20;

// Counts what the reader delivers and keeps the last format seen.
struct CountingSink : richtext::RtfSink {
    // Adds up UTF-16 units. The last format outlives the read, so a test can see which size was in
    // force at the end.
    void Text(std::u16string_view text, const richtext::TextFormat& format) override {
        ++runs;
        characters += text.size();
        last = format;
        if (first.empty()) first = std::u16string(text.substr(0, 8));
    }
    void EndParagraph(const richtext::ParagraphFormat&, const richtext::TextFormat&) override {
        ++paragraphs;
    }
    void StartParagraph() override {}

    std::size_t runs = 0;
    std::size_t characters = 0;
    std::size_t paragraphs = 0;
    std::u16string first;
    richtext::TextFormat last;
};

// Begins with 7 bytes of opening and adds whole units until the wanted size is reached, so the
// result may run over by part of a unit and the closing brace. No unit is ever cut, which makes
// exact counts possible. An empty unit would never end the loop.
std::string Repeat(const std::string& unit, std::size_t bytes) {
    std::string out = "{\\rtf1 ";
    while (out.size() < bytes) out += unit;
    return out + "}";
}

// A depth of 3 gives {x{x{x}}}: one letter in each group, and as many closing braces as opening
// ones.
std::string Nested(int depth) {
    std::string unit;
    for (int i = 0; i < depth; ++i) unit += "{x";
    return unit + std::string(static_cast<std::size_t>(depth), '}');
}

struct BoundCase {
    const char* name;
    std::string rtf;
    std::size_t characters;  // what the sink must receive in all
    std::size_t maxRuns;     // at most this many runs: equal formats are not split
};

// GoogleTest finds this overload and prints the name; without it a failure would dump the raw
// bytes of the struct.
void PrintTo(const BoundCase& c, std::ostream* out) {
    *out << c.name;
}

class ReaderBounds : public testing::TestWithParam<BoundCase> {};

TEST_P(ReaderBounds, DeliversTextInProportionToTheInput) {
    const BoundCase& c = GetParam();
    CountingSink sink;
    richtext::ReadRtf(c.rtf, sink);
    EXPECT_EQ(sink.characters, c.characters);
    EXPECT_LE(sink.runs, c.maxRuns);
    // None of the inputs has a paragraph mark, yet one paragraph is closed, even when no character
    // came.
    EXPECT_EQ(sink.paragraphs, 1u);
    EXPECT_EQ(richtext::PlainTextUtf16(c.rtf).size(), c.characters);
}

std::size_t CountOf(const std::string& rtf, char what) {
    return static_cast<std::size_t>(std::count(rtf.begin(), rtf.end(), what));
}

// One level less than the limit, because the outer group that Repeat adds is a level too.
const std::string kNested = Repeat(Nested(richtext::kMaxRtfDepth - 1), kMegabyte);
const std::string kHex = Repeat("\\'e8", kMegabyte);

INSTANTIATE_TEST_SUITE_P(
    Megabyte, ReaderBounds,
    testing::Values(
        BoundCase{"GroupsNestedToTheLimitWithALetterInEach", kNested, CountOf(kNested, 'x'), 1},
        BoundCase{"ControlWordsOnly", Repeat("\\b\\i\\b0\\i0\\plain ", kMegabyte), 0, 0},
        BoundCase{"HexEscapes", kHex, (kHex.size() - 8) / 4, 1},
        BoundCase{"UnknownControlWordsOfAThousandLetters",
                  Repeat("\\" + std::string(1000, 'q'), kMegabyte), 0, 0},
        BoundCase{"UnicodeCharactersWithHugeSkipCounts",
                  Repeat("\\uc99999999999999999999\\u269 ", kMegabyte), 1, 1},
        BoundCase{"BinaryClaimingMoreThanTheInput",
                  "{\\rtf1 ab\\bin99999999999999999999999 " + std::string(kMegabyte, 'x') + "}", 2,
                  1}),
    [](const testing::TestParamInfo<BoundCase>& info) { return info.param.name; });

TEST(ReaderLimits, HugeNumbersInControlWordsAreClampedNotWrapped) {
    CountingSink sink;
    richtext::ReadRtf("{\\rtf1 \\fs" + std::string(kMegabyte, '9') + " x}", sink);
    EXPECT_EQ(sink.characters, 1u);
    EXPECT_EQ(sink.last.halfPoints, 3276);

    CountingSink negative;
    richtext::ReadRtf(
        "{\\rtf1 \\fs-" + std::string(kMegabyte, '9') + " x\\u-" + std::string(64, '9') + "?}",
        negative);
    EXPECT_EQ(negative.characters, 2u);
    EXPECT_EQ(negative.last.halfPoints, 0);
    EXPECT_EQ(richtext::PlainTextUtf16("{\\rtf1 \\u-" + std::string(64, '9') + "?}"), u"\uFFFD");
}

TEST(ReaderLimits, NestingStopsAtTheDepthLimitHoweverLongTheInput) {
    CountingSink sink;
    const std::string deep = "{\\rtf1 x" + std::string(kMegabyte, '{') + "y}";
    EXPECT_THROW(richtext::ReadRtf(deep, sink), richtext::RtfError);
    // The x may still be waiting in the reader when it throws, so 0 and 1 are both right; the y
    // must not arrive.
    EXPECT_LE(sink.characters, 1u);
}

}  // namespace
