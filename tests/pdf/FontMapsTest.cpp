// The ToUnicode map, the widths and the numbers of an embedded font, and the names it gets.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <regex>

#include "pdf/FontInfo.h"
#include "pdf/FontMaps.h"

namespace {

using pdf::GlyphUse;

// Lists the map's entries as "glyph:text " in their order in the file, so a whole map compares as
// one string. The search begins at the first "beginbfchar" because the codespace line "<0000>
// <FFFF>" has the same shape as an entry and would be counted too. Without such a block, find
// gives npos, which min turns into the end of the text, and the result is empty.
std::string Bfchars(const std::string& cmap) {
    std::string entries;
    const size_t start = std::min(cmap.size(), cmap.find("beginbfchar"));
    const std::regex entry("<([0-9A-F]{4})> <([0-9A-F]+)>\n");
    for (std::sregex_iterator it(cmap.begin() + static_cast<long>(start), cmap.end(), entry), end;
         it != end; ++it)
        entries += (*it)[1].str() + ":" + (*it)[2].str() + " ";
    return entries;
}

TEST(ToUnicode, MapsEachGlyphToItsCharactersAsUtf16) {
    const std::string cmap = pdf::ToUnicodeCMap({
        {3, 278, U" "},
        {36, 667, U"A"},
        {192, 500, U"fi"},
        {200, 600, U""},                        // unknown: left out
        {201, 600, U"\U0001D400"},              // a surrogate pair
        {202, 600, U"\xD800\x10FFFF\x110000"},  // a lone surrogate and past the last code point
        {0xFFFF, 556, U"ř"},
    });
    // U+1D400 less 0x10000 is 0xD400: its upper ten bits, 0x35, give D835 and its lower ten, 0,
    // give DC00. Glyph 202 keeps just the valid U+10FFFF, written DBFF DFFF, while the two code
    // points beside it are dropped.
    EXPECT_EQ(Bfchars(cmap),
              "0003:0020 0024:0041 00C0:00660069 00C9:D835DC00 00CA:DBFFDFFF FFFF:0159 ");
    EXPECT_NE(cmap.find("1 begincodespacerange\n<0000> <FFFF>\nendcodespacerange\n"),
              std::string::npos);
    // Six entries for seven glyphs, since the count must leave out glyph 200, which has no text.
    EXPECT_NE(cmap.find("6 beginbfchar\n"), std::string::npos);
    EXPECT_NE(cmap.find("\nCMapName currentdict /CMap defineresource pop\n"), std::string::npos);
}

TEST(ToUnicode, KeepsEachBlockToAHundredEntries) {
    std::vector<GlyphUse> glyphs;
    for (uint16_t glyph = 1; glyph <= 250; ++glyph) glyphs.push_back({glyph, 500, U"a"});
    const std::string cmap = pdf::ToUnicodeCMap(glyphs);
    std::string counts;
    // Group 1 is the count a block claims and group 2 its entry lines, one line end per entry. A
    // block whose entries are malformed does not match and so goes missing from `counts`.
    const std::regex block("([0-9]+) beginbfchar\n((?:<[0-9A-F]+> <[0-9A-F]+>\n)*)endbfchar\n");
    for (std::sregex_iterator it(cmap.begin(), cmap.end(), block), end; it != end; ++it) {
        counts += (*it)[1].str() + " ";
        EXPECT_EQ(std::count((*it)[2].first, (*it)[2].second, '\n'), std::stoi((*it)[1]));
    }
    EXPECT_EQ(counts, "100 100 50 ");
    EXPECT_EQ(Bfchars(pdf::ToUnicodeCMap({})), "");
    // With no glyphs the block is left out altogether; a block with a count of 0 would fail here.
    EXPECT_EQ(pdf::ToUnicodeCMap({}).find("beginbfchar"), std::string::npos);
}

TEST(Widths, CommonestIsTheDefaultAndTheRestRunsOfConsecutiveGlyphs) {
    EXPECT_EQ(pdf::WidthEntries({}), "/DW 1000");
    // Width 500 occurs three times (glyphs 3, 6 and 7) and becomes the default, so those glyphs
    // are not listed. Glyphs 4 and 5 share one run; 9 and 10 need a new one because 6 to 8 lie
    // between.
    EXPECT_EQ(pdf::WidthEntries({{3, 500, U""},
                                 {4, 600, U""},
                                 {5, 610.5, U""},
                                 {6, 500, U""},
                                 {7, 500, U""},
                                 {9, 333.25, U""},
                                 {10, 250, U""}}),
              "/DW 500 /W [\n4 [600 610.5]\n9 [333.25 250]\n]");
    EXPECT_EQ(pdf::WidthEntries({{1, 722, U""}, {2, 722, U""}}), "/DW 722");
    // A reader takes only a whole number as the default.
    EXPECT_EQ(pdf::WidthEntries({{1, 556.152, U""}, {2, 556.152, U""}, {4, 278, U""}}),
              "/DW 556 /W [\n1 [556.152 556.152]\n4 [278]\n]");
    // The default rounds a half away from zero, -20.5 to -21. As that no longer equals the real
    // width, the glyph is listed as well.
    EXPECT_EQ(pdf::WidthEntries({{1, -20.5, U""}}), "/DW -21 /W [\n1 [-20.5]\n]");
}

TEST(Widths, EachGlyphOnceWithTheFirstWidthAndTheFirstText) {
    // Glyph 9 comes four times. Its width is that of the first use, 400, but its text is the first
    // that is not empty, "x" from the second use. The result is in glyph order, not in order of
    // use.
    const std::vector<GlyphUse> unique =
        pdf::UniqueGlyphs({{9, 400, U""}, {2, 300, U"b"}, {9, 999, U"x"}, {9, 1, U"y"}});
    ASSERT_EQ(unique.size(), 2u);
    EXPECT_EQ(unique[0].glyph, 2);
    EXPECT_EQ(unique[1].glyph, 9);
    EXPECT_EQ(unique[1].width, 400);
    EXPECT_TRUE(unique[1].text == U"x");
}

struct NumberCase {
    double value;
    const char* text;
};

// GoogleTest finds this overload by argument type and shows the text for a failing row; without it
// the row would appear as raw bytes.
void PrintTo(const NumberCase& c, std::ostream* os) {
    *os << c.text;
}

class PdfNumber : public testing::TestWithParam<NumberCase> {};

TEST_P(PdfNumber, HasNoExponentAndAtMostThreeDecimals) {
    // The namespace has to be written out, as the plain name means the fixture class here.
    EXPECT_EQ(pdf::PdfNumber(GetParam().value), GetParam().text);
}

// Rounding comes before the sign is written, so -0.0004 gives "0" and not "-0", and 333.3336 gives
// 333.334. A value as large as 2e15 is held to 1000000000000, and NaN and minus infinity become 0,
// so the output is a plain number for these too.
INSTANTIATE_TEST_SUITE_P(Values, PdfNumber,
                         testing::Values(NumberCase{0, "0"}, NumberCase{556, "556"},
                                         NumberCase{-12.25, "-12.25"}, NumberCase{0.05, "0.05"},
                                         NumberCase{-0.0004, "0"}, NumberCase{333.3336, "333.334"},
                                         NumberCase{1e-9, "0"}, NumberCase{2e15, "1000000000000"},
                                         NumberCase{std::numeric_limits<double>::quiet_NaN(), "0"},
                                         NumberCase{-std::numeric_limits<double>::infinity(),
                                                    "0"}));

// A name table of records (platform, encoding, name ID, bytes).
struct NameRecord {
    uint16_t platform;
    uint16_t encoding;
    uint16_t nameId;
    // Goes into the table as it stands, so the test must encode it to suit the platform, with
    // Utf16 for platform 3.
    std::string bytes;
};

// Lays out a 6-byte header, 12 bytes for each record and then the strings, joined without gaps.
// With one record the strings begin at 6 + 12 = 18, the value the header's third field carries.
std::string NameTable(const std::vector<NameRecord>& records) {
    // High byte first, as sfnt tables store numbers; anything above 16 bits is cut off.
    const auto u16 = [](std::string& out, size_t value) {
        out += static_cast<char>(value >> 8 & 0xFF);
        out += static_cast<char>(value & 0xFF);
    };
    std::string table;
    std::string strings;
    u16(table, 0);
    u16(table, records.size());
    u16(table, 6 + 12 * records.size());
    for (const NameRecord& record : records) {
        // The order is fixed by the format: platform, encoding, language (0 here), name ID,
        // length, offset. The offset counts from the start of the strings, so it must be read
        // before this record's bytes are appended.
        for (const size_t field : {size_t{record.platform}, size_t{record.encoding}, size_t{0},
                                   size_t{record.nameId}, record.bytes.size(), strings.size()})
            u16(table, field);
        strings += record.bytes;
    }
    return table + strings;
}

std::string Utf16(std::u16string_view text) {
    std::string bytes;
    for (const char16_t unit : text) {
        bytes += static_cast<char>(unit >> 8);
        bytes += static_cast<char>(unit & 0xFF);
    }
    return bytes;
}

struct NameCase {
    const char* what;
    std::vector<NameRecord> records;
    const char* name;
};

void PrintTo(const NameCase& c, std::ostream* os) {
    *os << c.what;
}

class PostScriptName : public testing::TestWithParam<NameCase> {};

TEST_P(PostScriptName, ComesFromTheNameTableCleaned) {
    EXPECT_EQ(pdf::NameTablePostScriptName(NameTable(GetParam().records)), GetParam().name);
}

// Cleaning turns "Démo Sans[1]" into "DmoSans1": the accented letter, the blank and the brackets
// go. When a record cleans to nothing, as "()<>" does, the next usable one is taken.
INSTANTIATE_TEST_SUITE_P(
    Tables, PostScriptName,
    testing::Values(
        NameCase{"Mac Roman", {{1, 0, 6, "Demo-Bold"}}, "Demo-Bold"},
        NameCase{"Windows Unicode", {{3, 1, 6, Utf16(u"Démo Sans[1]")}}, "DmoSans1"},
        NameCase{"Windows full repertoire", {{3, 10, 6, Utf16(u"Wide")}}, "Wide"},
        NameCase{"other name IDs ignored", {{1, 0, 4, "Full Name"}, {1, 0, 6, "PS"}}, "PS"},
        NameCase{"other encodings ignored", {{3, 0, 6, Utf16(u"Sym")}, {2, 0, 6, "Iso"}}, ""},
        NameCase{"nothing left after cleaning", {{1, 0, 6, "()<>"}, {3, 1, 6, Utf16(u"Ok")}}, "Ok"},
        NameCase{"no records", {}, ""}));

TEST(PostScriptName, TableCutShortGivesNone) {
    const std::string table = NameTable({{1, 0, 6, "LongEnoughName"}});
    // The whole table is 18 + 14 = 32 bytes. Here the record still claims 14 bytes of name but 11
    // are left, and a shortened name must not be returned.
    EXPECT_EQ(pdf::NameTablePostScriptName(table.substr(0, table.size() - 3)), "");
    // Ten bytes end inside the first record, four bytes after the header.
    EXPECT_EQ(pdf::NameTablePostScriptName(table.substr(0, 10)), "");
    EXPECT_EQ(pdf::NameTablePostScriptName(""), "");
}

TEST(PostScriptName, CleaningKeepsVisibleAsciiOutsideTheDelimiters) {
    // Besides the blank, the tab and the brackets, the characters / % and # go, as do DEL and the
    // two bytes of a UTF-8 letter; ~ and ! stay.
    EXPECT_EQ(pdf::CleanPostScriptName("A b\t(c)<d>[e]{f}/g%h#i~!\x7F\xC3\xA9j"), "Abcdefghi~!j");
    // A name is also cut to 63 characters.
    EXPECT_EQ(pdf::CleanPostScriptName(std::string(80, 'N')), std::string(63, 'N'));
}

}  // namespace
