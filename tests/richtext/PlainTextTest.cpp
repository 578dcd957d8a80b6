/*
 * Checks the plain text taken from a description against the text its view shows, for RTF and for
 * bytes that are not RTF. Two tables drive the same comparison: sample files for whole documents,
 * and short byte strings for one rule or one kind of damage each. The last tests cover the nesting
 * limit, where the reader throws but the plain text falls back to the bytes, and the length in
 * UTF-16 units.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>

#include "richtext/PlainText.h"
#include "richtext/RtfReader.h"

namespace {

// Opened as binary so that line ends and Windows-1250 bytes arrive unchanged. A missing sample is
// reported but does not stop the test: the text is then empty and the comparison fails as well.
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
        SampleCase{"empty-last-paragraph.rtf", "a\n"}, SampleCase{"text-after-end.rtf", "a"},
        SampleCase{"fields.rtf",
                   "Odkaz na stránku nápovědy a konec.\nVolitelný výsledek, strana 3, prázdné ."},
        SampleCase{"footnotes.rtf", "Text pod čarou1 a dalšíi.\nVlastní značka*."},
        SampleCase{"list-table.rtf",
                   "Seznam:\n1.\tPrvní\n2.\tDruhý\n2.a Vnořený\n2.b Další\niv)Hluboko\n3.\tTřetí\n"
                   "•\tOdrážka\nIX.\tDevátá\nX.\t\n10.\tVlastní\nKonec"},
        SampleCase{"pn-numbering.rtf",
                   "Úvod\n1.\tJedna\n2.\tDvě\nMezi\n(C)\tCéčko\n(D)\tDéčko\n"
                   "•\tOdrážka\nIV.\tVlastní\nKonec"},
        SampleCase{"outlook-dbcs.rtf", "Café 日本語 and 中文.\n日アイ 本 naïve\n日本x\uFFFDy"},
        SampleCase{"mac.rtf", "naïve café “quoted”"}),
    [](const testing::TestParamInfo<SampleCase>& info) {
        // gtest takes only letters, digits and underscores in a test name, and no name twice in a
        // suite. The part before the first dot is used, so "plain-cp1250.txt" becomes
        // plain_cp1250, and two samples may not differ in their extension alone.
        std::string name;
        for (const char* p = info.param.file; *p && *p != '.'; ++p)
            name += std::isalnum(static_cast<unsigned char>(*p)) ? *p : '_';
        return name;
    });

// `name` becomes the test's name as it stands, so it must be unique and made of letters, digits or
// underscores. `bytes` is built from a literal and would end at a zero byte. A \x escape takes
// every hex digit after it, so a literal is split where such a letter follows, as in "a\xa0" "b".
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

// In "NoteNumberFormats" footnotes count C, D, E and endnotes 1, 2. A mark comes before its note,
// so the note that follows decides which counter it takes; \ftnalt makes an endnote only ahead of
// the note's text, so "z\ftnalt" is still footnote D. In "LevelBeyondTheDefinedOnes" level 3 has
// no definition and x gets no number; in the text of level 0 the placeholder for level 5 vanishes,
// leaving "1.". In "TextVersionsShowTheUnicodeOne" the mark in the unused version does not count,
// so b gets 2.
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
        InlineCase{"BinDataHoldsBraces", "{\\rtf1 a\\bin3 }{}b{\\*\\x\\bin2 }}c\\}}d}", "abd"},
        InlineCase{"BackslashAtTheEnd", "{\\rtf1 a\\", "a"},
        InlineCase{"LiteralTabAndControlBytes",
                   "{\\rtf1 a\tb\x01\x02"
                   "c}",
                   "a\tbc"},
        InlineCase{"EscapedNewlineIsParagraph", "{\\rtf1 a\\\nb}", "a\nb"},
        // Code pages
        InlineCase{"NoCodePageIsWindows1250", "{\\rtf1\\ansi \\'e8}", "č"},
        InlineCase{"UnknownCodePageIsWindows1250", "{\\rtf1\\ansicpg4242 \\'e8}", "č"},
        InlineCase{"FourByteCodePageIsWindows1250", "{\\rtf1\\ansicpg54936 \\'e8}", "č"},
        InlineCase{"Mac", "{\\rtf1\\mac na\\'95ve}", "naïve"},
        InlineCase{"Pc", "{\\rtf1\\pc na\\'8bve caf\\'82 \\'d5}", "naïve café ╒"},
        InlineCase{"Pca", "{\\rtf1\\pca \\'d5}", "ı"},
        InlineCase{"AnsiCodePageAfterMac", "{\\rtf1\\mac\\ansicpg1251 \\'c4}", "Д"},
        InlineCase{"FontCodePageBeforeCharset",
                   "{\\rtf1{\\fonttbl{\\f0\\fcharset238\\cpg1251 A;}}\\f0 \\'c4}", "Д"},
        InlineCase{"DocumentInShiftJis", "{\\rtf1\\ansicpg932 \\'82\\'a0\\'83A\\'b1}", "あアｱ"},
        InlineCase{"LeadByteWithoutTrail", "{\\rtf1\\ansicpg932 \\'82\\'20x\\'82\\u269?\\'82}",
                   "\uFFFD x\uFFFDč\uFFFD"},
        InlineCase{"LeadByteBeforeParagraphEnd", "{\\rtf1\\ansicpg936 \\'d6\\par \\'d6\\'d0}",
                   "\uFFFD\n中"},
        // Fields, notes, lists
        InlineCase{"StarredFieldResult", "{\\rtf1 a {\\field{\\*\\fldinst X}{\\*\\fldrslt b}} c}",
                   "a b c"},
        InlineCase{"FootnoteMarksCountOnlyInText",
                   "{\\rtf1 a{\\chftn}{\\footnote{\\chftn} x}b{\\chftn}}", "a1b2"},
        InlineCase{"NoteNumberFormats",
                   "{\\rtf1\\ftnnauc\\ftnstart3\\aftnnar a{\\chftn}{\\footnote x}b{\\chftn}"
                   "{\\*\\footnote \\ftnalt y}c{\\chftn}{\\footnote\\pard z\\ftnalt}"
                   "d{\\chftn}{\\footnote \\ftnalt}e\\chftn}",
                   "aCb1cDd2eE"},
        InlineCase{"BlankListTextGivesWayToTheList",
                   "{\\rtf1{\\*\\listtable{\\list{\\listlevel{\\leveltext\\'02\\'00.;}}\\listid4}}"
                   "{\\*\\listoverridetable{\\listoverride\\listid4\\ls2}}"
                   "{\\listtext \\tab}\\ls2 a\\par {\\listtext\\tab}b}",
                   "1.\ta\n2.\tb"},
        InlineCase{
            "LevelTextIsCutAtItsLength",
            "{\\rtf1{\\*\\listtable{\\list{\\listlevel\\levelfollow2{\\leveltext\\'01\\'00\\'05.;}}"
            "\\listid1}}{\\*\\listoverridetable{\\listoverride\\listid1\\ls1}}\\ls1 x}",
            "1x"},
        InlineCase{
            "LevelBeyondTheDefinedOnes",
            "{\\rtf1{\\*\\listtable{\\list{\\listlevel{\\leveltext\\'03\\'00\\'05.;}}"
            "\\listid1}}{\\*\\listoverridetable{\\listoverride\\listid1\\ls1}}\\ls1\\ilvl3 x\\par"
            "\\ilvl0 y}",
            "x\n1.\ty"},
        InlineCase{"OverrideOfAnUnknownList",
                   "{\\rtf1{\\*\\listoverridetable{\\listoverride\\listid5\\ls1}}\\ls1 x}", "x"},
        InlineCase{"ListWordsOutsideTheirTables",
                   "{\\rtf1 a{\\leveltext\\'02\\'00.;}b{\\listlevel x}c{\\pntxta y}d}", "abcd"},
        // Text written twice: in the code page, and in Unicode
        InlineCase{"TextVersionsShowTheUnicodeOne",
                   "{\\rtf1 a{\\upr{c?{\\chftn}\\par}{\\*\\ud{\\u269?\\u8364?{\\chftn}\\par}}}"
                   "b{\\chftn}{\\upr{x}\\ud y}}",
                   "ač€1\nb2y"},
        InlineCase{"UnicodeVersionOutsideTextVersions",
                   "{\\rtf1 a{\\*\\ud b}c{\\ud d}e"
                   "{\\upr{\\*\\ud f}{\\*\\ud{\\*\\ud g}h}{\\*\\x{\\*\\ud i}}}j}",
                   "acdefhj"}),
    [](const testing::TestParamInfo<InlineCase>& info) { return info.param.name; });

TEST(PlainText, TooDeepNestingIsAnErrorAndPlainTextShowsTheBytes) {
    // The opening "{\rtf1" is a level of its own, so this is two levels over the limit.
    const std::string deep = "{\\rtf1 " + std::string(richtext::kMaxRtfDepth + 1, '{') + "x";
    // The sink drops all it is given; only the exception matters here.
    struct NullSink : richtext::RtfSink {
        void Text(std::u16string_view, const richtext::TextFormat&) override {}
        void EndParagraph(const richtext::ParagraphFormat&, const richtext::TextFormat&) override {}
        void StartParagraph() override {}
    } sink;
    EXPECT_THROW(richtext::ReadRtf(deep, sink), richtext::RtfError);
    EXPECT_EQ(richtext::PlainTextUtf8(deep), deep);

    // One group from the header and kMaxRtfDepth - 1 more reach the limit exactly, which is still
    // read.
    const std::string allowed = "{\\rtf1 " + std::string(richtext::kMaxRtfDepth - 1, '{') + "x";
    EXPECT_EQ(richtext::PlainTextUtf8(allowed), "x");
    // Groups inside one whose content is skipped count too.
    for (const int braces : {richtext::kMaxRtfDepth - 2, richtext::kMaxRtfDepth - 1}) {
        const std::string skipped =
            "{\\rtf1 a{\\*\\x " + std::string(std::size_t(braces), '{') + "x}";
        // Two groups are open before the extra braces, so the depth is braces + 2. With
        // kMaxRtfDepth - 2 braces it equals the limit and the group is skipped, leaving "a"; one
        // more brace passes it and the bytes themselves are shown.
        const bool tooDeep = braces + 1 >= richtext::kMaxRtfDepth;
        EXPECT_EQ(richtext::PlainTextUtf8(skipped), tooDeep ? skipped : "a") << braces;
    }
}

TEST(PlainText, Utf16PositionsCountSurrogatesLikeTheView) {
    const std::u16string text = richtext::PlainTextUtf16("{\\rtf1 a\\u55357?\\u56832?b\\par c}");
    EXPECT_EQ(text, u"a\U0001F600b\nc");
    EXPECT_EQ(text.size(), 6u);
}

}  // namespace
