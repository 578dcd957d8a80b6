// Fonts embedded in one-page PDFs, read back with qpdf and poppler's pdffonts and pdftotext.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <cmath>
#include <filesystem>
#include <map>
#include <regex>
#include <sstream>
#include <stdexcept>

#include "FontFiles.h"
#include "pdf/EmbeddedFont.h"
#include "pdf/SfntTable.h"

namespace {

using pdf::GlyphUse;
using pdf::Tag;
using pdftest::kLiberationSans;

const std::u32string kCzech = U"Příliš žluťoučký kůň úpěl ďábelské ódy";

// Gives each test a temporary directory of its own, which goes away with all its files when the
// test ends.
class EmbeddedFont : public testing::Test {
  protected:
    void SetUp() override {
        // mkdtemp writes the real name over the six X characters, so it needs a writable buffer,
        // and pattern holds the finished path afterwards.
        std::string pattern = testing::TempDir() + "/pdf_font_XXXXXX";
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        dir_ = pattern;
    }
    void TearDown() override { std::filesystem::remove_all(dir_); }

    std::string Path(const std::string& name) const { return dir_ + "/" + name; }

    std::string dir_;
};

// The number after `key` in `pdf`, e.g. the object that "/FontFile2 " refers to.
std::string After(const std::string& pdf, const std::string& key) {
    std::smatch match;
    // Slashes, plus signs and square brackets in the key are escaped so that the regex takes them
    // literally; other special characters are not. With the key "/DW " the text "/DW 556" gives
    // "556".
    const std::regex pattern(std::regex_replace(key, std::regex(R"([/+\[\]])"), R"(\$&)") +
                             R"( ?(-?[0-9.]+))");
    // A missing key yields a text that names it, so a failed comparison explains itself. Passed on
    // to std::stod, the same text throws.
    if (!std::regex_search(pdf, match, pattern)) return "(no " + key + ")";
    return match[1];
}

std::string Text(const std::string& pdf) {
    // The line feeds and form feeds at the end come from pdftotext's page layout and not from
    // glyphs, so they are stripped before comparing. Run joins stderr to the output, so a warning
    // from the tool would make the comparison fail as well.
    std::string text = pdftest::Run("pdftotext -enc UTF-8 " + pdf + " -").output;
    while (!text.empty() && (text.back() == '\n' || text.back() == '\f')) text.pop_back();
    return text;
}

std::string Utf8(const std::u32string& text) {
    std::string utf8;
    for (const char32_t c : text) {
        if (c < 0x80) {
            utf8 += static_cast<char>(c);
        } else if (c < 0x800) {
            // The lead byte holds the top bits and each continuation byte the next six. U+0159 (ř)
            // gives 0xC0 | 5 = C5 and 0x80 | 0x19 = 99.
            utf8 += static_cast<char>(0xC0 | c >> 6);
            utf8 += static_cast<char>(0x80 | (c & 0x3F));
        } else if (c < 0x10000) {
            utf8 += static_cast<char>(0xE0 | c >> 12);
            utf8 += static_cast<char>(0x80 | (c >> 6 & 0x3F));
            utf8 += static_cast<char>(0x80 | (c & 0x3F));
        } else {
            utf8 += static_cast<char>(0xF0 | c >> 18);
            utf8 += static_cast<char>(0x80 | (c >> 12 & 0x3F));
            utf8 += static_cast<char>(0x80 | (c >> 6 & 0x3F));
            utf8 += static_cast<char>(0x80 | (c & 0x3F));
        }
    }
    return utf8;
}

// Wants both a zero exit status and the sentence qpdf prints when it found nothing to report. A
// failure is recorded but does not end the calling test, so the checks after it still run.
void ExpectValidPdf(const std::string& pdf) {
    const pdftest::ToolRun check = pdftest::Run("qpdf --check " + pdf);
    EXPECT_EQ(check.status, 0) << check.output;
    EXPECT_NE(check.output.find("No syntax or stream encoding errors"), std::string::npos)
        << check.output;
}

TEST_F(EmbeddedFont, TrueTypeSubsetGivesItsCzechTextBack) {
    const std::string pdf = Path("czech.pdf");
    pdftest::OnePagePdf(pdf, pdftest::ReadFace(kLiberationSans),
                        pdftest::Glyphs(kLiberationSans, kCzech));
    ExpectValidPdf(pdf);
    const std::string fonts = pdftest::Run("pdffonts " + pdf).output;
    // The three yes columns of pdffonts say that the font is embedded, that it is a subset and
    // that it has a map to Unicode.
    EXPECT_TRUE(std::regex_search(
        fonts, std::regex(R"(\nABCDEF\+LiberationSans +CID TrueType +Identity-H +yes yes yes )")))
        << fonts;
    EXPECT_EQ(Text(pdf), Utf8(kCzech));
}

// A glyph whose text the caller does not know (one that shaping made) reads back as the
// character the face's own map leads to it from, a ligature as its letters: here the "ﬁ" of
// DejaVu Sans as "fi".
TEST_F(EmbeddedFont, GlyphsOfUnknownTextReadBackAsTheFaceMapsThem) {
    constexpr const char* kDejaVu = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
    std::vector<pdf::GlyphUse> glyphs = pdftest::Glyphs(kDejaVu, U"a\uFB01b");
    // With the texts gone, the numbers and widths are all the caller tells about these glyphs, so
    // the text read back has to come from the face.
    for (pdf::GlyphUse& glyph : glyphs) glyph.text.clear();
    const std::string pdf = Path("ligature.pdf");
    pdftest::OnePagePdf(pdf, pdftest::ReadFace(kDejaVu), glyphs);
    ExpectValidPdf(pdf);
    EXPECT_EQ(Text(pdf), "afib");
}

// Where a reader ends the line follows from the widths in the font alone.
TEST_F(EmbeddedFont, ReaderPlacesTheGlyphsByTheirWidths) {
    const std::string pdf = Path("placed.pdf");
    const std::vector<GlyphUse> glyphs = pdftest::Glyphs(kLiberationSans, kCzech);
    pdftest::OnePagePdf(pdf, pdftest::ReadFace(kLiberationSans), glyphs);
    double right = pdftest::kTextLeft;
    // Widths are in thousandths of the text size, so a width of 500 moves the pen by half of that
    // size.
    for (const GlyphUse& glyph : glyphs) right += glyph.width * pdftest::kTextSize / 1000;
    const std::string words = pdftest::Run("pdftotext -bbox " + pdf + " -").output;
    // The last xMax belongs to the last word and so marks the end of the line. The 6 added below
    // skips the characters xMax=" to reach the number.
    const size_t last = words.rfind("xMax=\"");
    ASSERT_NE(last, std::string::npos) << words;
    EXPECT_NEAR(std::stod(words.substr(last + 6)), right, 0.01) << words;
}

TEST_F(EmbeddedFont, SubsetKeepsGlyphNumbersAndOnlyTheGlyphsUsed) {
    const std::string pdf = Path("subset.pdf");
    const std::vector<GlyphUse> glyphs = pdftest::Glyphs(kLiberationSans, U"Příliš žluťoučký");
    const std::string bytes = pdftest::OnePagePdf(pdf, pdftest::ReadFace(kLiberationSans), glyphs);
    const std::string program = Path("subset.ttf");
    // qpdf decodes the stream that /FontFile2 refers to, which leaves the bare font program on
    // disk. This is an ASSERT because everything below reads that file.
    ASSERT_EQ(pdftest::Run("qpdf --show-object=" + After(bytes, "/FontFile2 ") +
                           " --filtered-stream-data " + pdf + " > " + program)
                  .status,
              0);
    const std::string original = pdftest::ReadFile(kLiberationSans);
    const std::string subset = pdftest::ReadFile(program);
    EXPECT_LT(subset.size() * 4, original.size());
    // /Length1 states the size of the font program before compression, so it is compared with the
    // decoded file and not with the stream in the PDF.
    EXPECT_EQ(After(bytes, "/Length1 "), std::to_string(subset.size()));
    uint16_t last = 0;
    for (const GlyphUse& glyph : glyphs) last = std::max(last, glyph.glyph);
    // Glyph numbers start at 0, so a font in which the number last still exists must have at least
    // last + 1 glyphs.
    EXPECT_GT(pdftest::GlyphCount(subset), last) << "glyph numbers kept";
    // These are the glyphs of P, ř and u: the first two letters and one from the second word.
    for (const GlyphUse& used : {glyphs[0], glyphs[1], glyphs[9]}) {
        const pdftest::Extents want = pdftest::GlyphExtents(original, used.glyph);
        const pdftest::Extents got = pdftest::GlyphExtents(subset, used.glyph);
        // Without this, two empty outlines would pass as equal.
        EXPECT_GT(want.width, 0);
        EXPECT_EQ(got.width, want.width) << "glyph " << used.glyph;
        EXPECT_EQ(got.height, want.height) << "glyph " << used.glyph;
    }
    // Q does not occur in the text. It has an outline in the full face, but under the same number
    // the subset must hold none.
    const uint16_t unused = pdftest::Glyphs(kLiberationSans, U"Q")[0].glyph;
    EXPECT_GT(pdftest::GlyphExtents(original, unused).width, 0);
    EXPECT_EQ(pdftest::GlyphExtents(subset, unused).width, 0);
}

TEST_F(EmbeddedFont, FaceWithoutAnyOutlineUsedStillEmbeds) {
    const pdf::FontFace face = pdftest::ReadFace(kLiberationSans);
    // The empty text uses no glyph at all, and the two spaces use one that draws nothing.
    for (const std::u32string& text : {std::u32string(), std::u32string(U"  ")}) {
        const std::string pdf = Path("spaces.pdf");
        pdftest::OnePagePdf(pdf, face, pdftest::Glyphs(kLiberationSans, text));
        ExpectValidPdf(pdf);
        EXPECT_NE(pdftest::Run("pdffonts " + pdf).output.find("CID TrueType"), std::string::npos);
    }
}

// The tokens of the array that follows `key`, brackets as tokens of their own.
std::vector<std::string> ArrayAfter(const std::string& pdf, const std::string& key) {
    const size_t start = pdf.find(key);
    // A missing key gives an empty list, which WidthsOf turns into an empty map.
    if (start == std::string::npos) return {};
    std::string spaced;
    int depth = 0;
    for (size_t at = start + key.size(); at < pdf.size(); ++at) {
        const char c = pdf[at];
        // The depth lets the walk pass over inner arrays and stop at the bracket that closes the
        // outer one. After the key "/W ", the text "[3 [278 355] 5 7 556]" becomes the tokens [ 3
        // [ 278 355 ] 5 7 556 ].
        depth += c == '[' ? 1 : c == ']' ? -1 : 0;
        spaced += c == '[' || c == ']' ? std::string(" ") + c + " " : std::string(1, c);
        if (depth == 0 && c == ']') break;
    }
    std::istringstream in(spaced);
    std::vector<std::string> tokens;
    for (std::string token; in >> token;) tokens.push_back(token);
    return tokens;
}

// Glyph number to width from the CID font's /W, in both of its forms.
std::map<int, double> WidthsOf(const std::string& pdf) {
    const std::vector<std::string> tokens = ArrayAfter(pdf, "/W ");
    std::map<int, double> widths;
    size_t at = 1;  // after the opening bracket
    // Each turn reads one entry. "3 [278 355]" gives glyph 3 the width 278 and glyph 4 the width
    // 355, while "5 7 556" gives 556 to glyphs 5, 6 and 7. The loop ends when only the closing
    // bracket is left.
    while (at + 1 < tokens.size()) {
        int glyph = std::stoi(tokens[at]);
        if (tokens[at + 1] == "[") {
            // tokens.at throws when the array is cut short, so a malformed one fails the test
            // instead of being read past its end.
            for (at += 2; tokens.at(at) != "]"; ++at) widths[glyph++] = std::stod(tokens[at]);
            ++at;
        } else {
            for (; glyph <= std::stoi(tokens.at(at + 1)); ++glyph)
                widths[glyph] = std::stod(tokens.at(at + 2));
            at += 3;
        }
    }
    return widths;
}

TEST_F(EmbeddedFont, WidthsInTheFontAreTheWidthsGiven) {
    std::vector<GlyphUse> glyphs = pdftest::Glyphs(kLiberationSans, kCzech + U"0123456789");
    // Whole widths, with 0.25 added at every third position, so that whole and fractional widths
    // both have to come through.
    for (size_t i = 0; i < glyphs.size(); ++i)
        glyphs[i].width = std::round(glyphs[i].width) + (i % 3 == 0 ? 0.25 : 0);
    const std::string bytes =
        pdftest::OnePagePdf(Path("widths.pdf"), pdftest::ReadFace(kLiberationSans), glyphs);
    const std::string defaultText = After(bytes, "/DW ");
    EXPECT_EQ(defaultText.find('.'), std::string::npos) << "a reader takes only a whole number";
    const double defaultWidth = std::stod(defaultText);
    const std::map<int, double> widths = WidthsOf(bytes);
    std::map<int, double> given;
    // The 0.25 goes by position, so a letter that occurs twice can carry two widths. try_emplace
    // keeps the first, and that is the one the PDF must hold.
    for (const GlyphUse& glyph : glyphs) given.try_emplace(glyph.glyph, glyph.width);
    for (const auto& [glyph, width] : given) {
        const auto found = widths.find(glyph);
        // A glyph that /W leaves out is not an error: a reader gives it the default width from
        // /DW.
        EXPECT_NEAR(found == widths.end() ? defaultWidth : found->second, width, 0.0006)
            << "glyph " << glyph;
    }
    for (const auto& [glyph, width] : widths) EXPECT_TRUE(given.count(glyph)) << "glyph " << glyph;
    EXPECT_LT(widths.size(), given.size()) << "the commonest width is the default";
}

// The expected values are texts because they are compared with the PDF as written: "96" would not
// match "96.0". The file is relative to /usr/share/fonts/truetype/.
struct DescriptorCase {
    const char* file;
    const char* name;
    const char* flags;
    const char* italicAngle;
    const char* ascent;
    const char* descent;
    const char* capHeight;
    const char* stemV;
};

// GoogleTest finds this overload through the argument's namespace and prints the name instead of
// the raw bytes of the struct.
void PrintTo(const DescriptorCase& c, std::ostream* os) {
    *os << c.name;
}

// EmbeddedFont already derives from testing::Test, so the parameter comes in through
// WithParamInterface; TestWithParam would bring in a second Test base.
class FontDescriptor : public EmbeddedFont, public testing::WithParamInterface<DescriptorCase> {};

TEST_P(FontDescriptor, DescribesTheFace) {
    const DescriptorCase& c = GetParam();
    const std::string file = std::string("/usr/share/fonts/truetype/") + c.file;
    const std::string pdf = Path("descriptor.pdf");
    const std::string bytes =
        pdftest::OnePagePdf(pdf, pdftest::ReadFace(file), pdftest::Glyphs(file, U"Hxg"));
    ExpectValidPdf(pdf);
    // The space at the end closes the name, so LiberationSans does not match a longer name that
    // begins the same way.
    EXPECT_NE(bytes.find("/FontName /ABCDEF+" + std::string(c.name) + " "), std::string::npos);
    // The flags are a sum of bits: 97 for the italic Liberation Mono is 1 + 32 + 64, and 34 for
    // Liberation Serif is 2 + 32.
    EXPECT_EQ(After(bytes, "/Flags "), c.flags);
    EXPECT_EQ(After(bytes, "/ItalicAngle "), c.italicAngle);
    EXPECT_EQ(After(bytes, "/Ascent "), c.ascent);
    EXPECT_EQ(After(bytes, "/Descent "), c.descent);
    EXPECT_EQ(After(bytes, "/CapHeight "), c.capHeight);
    EXPECT_EQ(After(bytes, "/StemV "), c.stemV);
    EXPECT_EQ(Text(pdf), "Hxg");
}

// Flags: 1 fixed pitch, 2 serif, 32 nonsymbolic, 64 italic. DejaVu Sans Bold has no cap height
// (OS/2 version 1): its ascent stands in.
INSTANTIATE_TEST_SUITE_P(
    Faces, FontDescriptor,
    testing::Values(DescriptorCase{"liberation2/LiberationSans-Regular.ttf", "LiberationSans", "32",
                                   "0", "905", "-212", "688", "96"},
                    DescriptorCase{"liberation2/LiberationSerif-Regular.ttf", "LiberationSerif",
                                   "34", "0", "891", "-216", "655", "96"},
                    DescriptorCase{"liberation2/LiberationMono-Italic.ttf", "LiberationMono-Italic",
                                   "97", "-12", "833", "-300", "659", "96"},
                    DescriptorCase{"dejavu/DejaVuSans-Bold.ttf", "DejaVuSans-Bold", "32", "0",
                                   "928", "-236", "928", "169"}));

TEST_F(EmbeddedFont, BoundingBoxIsScaledToThousandthsOfTheEm) {
    const std::string bytes =
        pdftest::OnePagePdf(Path("bbox.pdf"), pdftest::ReadFace(kLiberationSans),
                            pdftest::Glyphs(kLiberationSans, U"a"));
    // PDF wants this box in thousandths of the em, whatever units the face uses. The numbers
    // describe the face as a whole, as they reach far beyond the one letter drawn.
    EXPECT_NE(bytes.find("/FontBBox [-544 -303 1302 980]"), std::string::npos);
}

TEST_F(EmbeddedFont, CharacterAboveTheBasicPlaneComesBack) {
    const std::string file = "/usr/share/fonts/truetype/dejavu/DejaVuMathTeXGyre.ttf";
    if (!std::filesystem::exists(file)) GTEST_SKIP() << "no face with a glyph above U+FFFF";
    // U+1D400 takes a surrogate pair in UTF-16, the form a PDF's Unicode map uses, and four bytes
    // in Utf8. The letters on either side would show whether a broken pair disturbs its
    // neighbours.
    const std::u32string text = U"x\U0001D400y";
    const std::string pdf = Path("astral.pdf");
    pdftest::OnePagePdf(pdf, pdftest::ReadFace(file), pdftest::Glyphs(file, text));
    ExpectValidPdf(pdf);
    EXPECT_EQ(Text(pdf), Utf8(text));
}

TEST_F(EmbeddedFont, CffFaceIsEmbeddedAsOpenType) {
    const pdftest::ToolRun list =
        pdftest::Run("fc-list : file fontformat | grep 'CFF$' | head -n 1");
    // Each line of fc-list starts with the path and a colon. If there is no colon, as in an error
    // message, the whole output is taken as the path, and the check for its existence turns that
    // into a skip.
    const std::string file = list.output.substr(0, list.output.find(':'));
    if (list.output.empty() || !std::filesystem::exists(file)) GTEST_SKIP() << "no CFF face";
    const std::string pdf = Path("cff.pdf");
    const std::string bytes =
        pdftest::OnePagePdf(pdf, pdftest::ReadFace(file), pdftest::Glyphs(file, U"Hello"));
    ExpectValidPdf(pdf);
    EXPECT_NE(bytes.find("/Subtype /CIDFontType0 "), std::string::npos);
    EXPECT_NE(bytes.find("/FontFile3 "), std::string::npos);
    EXPECT_NE(bytes.find("/Subtype /OpenType"), std::string::npos);
    // /CIDToGIDMap belongs to CID fonts with TrueType outlines, so it must not appear beside
    // /CIDFontType0.
    EXPECT_EQ(bytes.find("/CIDToGIDMap"), std::string::npos);
    EXPECT_NE(pdftest::Run("pdffonts " + pdf).output.find("CID Type 0C (OT)"), std::string::npos);
    EXPECT_EQ(Text(pdf), "Hello");
}

TEST_F(EmbeddedFont, NameComesFromTheFallbackWhenTheFaceHasNone) {
    pdf::FontFace face = pdftest::ReadFace(kLiberationSans);
    // With the name table gone, fallbackName is the one source left for the font's name.
    face.tables.erase(Tag("name"));
    face.fallbackName = "Liberation Sans (Bold)/#1é";
    const std::string pdf = Path("fallback.pdf");
    pdftest::OnePagePdf(pdf, face, pdftest::Glyphs(kLiberationSans, U"Ab"));
    ExpectValidPdf(pdf);
    const std::string fonts = pdftest::Run("pdffonts " + pdf).output;
    // Spaces, parentheses, the slash, the number sign and é all drop out, while letters and the
    // digit stay. The line feed ties the match to the start of a row.
    EXPECT_NE(fonts.find("\nABCDEF+LiberationSansBold1 "), std::string::npos) << fonts;

    // Nothing usable remains of this name, so the test asks only for some name made of letters and
    // does not fix which.
    face.fallbackName = " ()";
    const std::string bytes =
        pdftest::OnePagePdf(pdf, face, pdftest::Glyphs(kLiberationSans, U"Ab"));
    EXPECT_TRUE(std::regex_search(bytes, std::regex("/BaseFont /ABCDEF\\+[A-Za-z]+ ")));
}

// A row makes WriteFont fail through the tables, the tag or the glyph number, and leaves the other
// two in order so that the error can be traced to one cause.
struct BrokenFace {
    const char* what;
    const char* tag;                  // the subset tag given
    std::vector<const char*> remove;  // tables taken out of Liberation Sans
    std::vector<const char*> garble;  // tables replaced by a few bytes that mean nothing
    uint16_t glyph;                   // a glyph drawn besides "Ab"
    const char* message;              // part of the error
};

void PrintTo(const BrokenFace& c, std::ostream* os) {
    *os << c.what;
}

// Packs the characters with the first in the highest byte, which matches the keys ReadFace makes:
// "head" gives 0x68656164. A tag is four bytes, so "CFF " needs its space.
uint32_t TagOf(std::string_view name) {
    uint32_t tag = 0;
    for (const char c : name) tag = tag << 8 | static_cast<uint8_t>(c);
    return tag;
}

class BrokenFont : public testing::TestWithParam<BrokenFace> {};

TEST_P(BrokenFont, ThrowsAndWritesNothing) {
    const BrokenFace& c = GetParam();
    pdf::FontFace face = pdftest::ReadFace(kLiberationSans);
    for (const char* name : c.remove) face.tables.erase(TagOf(name));
    // The length is spelled out because the second byte is zero, where a plain C string would end.
    // The 11 bytes are the four escapes and "garbage". Assigning also adds a table the face did
    // not have, as with "CFF ".
    for (const char* name : c.garble)
        face.tables[TagOf(name)] = std::string("\x01\x00\x04\x02garbage", 11);
    std::vector<GlyphUse> glyphs = pdftest::Glyphs(kLiberationSans, U"Ab");
    glyphs.push_back({c.glyph, 500, U"?"});

    std::string bytes;
    pdf::ObjectFile file([&bytes](std::string_view more) { bytes += more; });
    // Whatever the constructor has already written is the baseline, so the comparison at the end
    // sees only what WriteFont adds.
    const std::string header = bytes;
    const int font = file.Reserve();
    try {
        pdf::WriteFont(file, font, face, glyphs, c.tag);
        ADD_FAILURE() << "no error";
    } catch (const std::exception& error) {
        EXPECT_NE(std::string(error.what()).find(c.message), std::string::npos) << error.what();
    }
    // EXPECT_TRUE with a byte count keeps a failure from printing binary data, as EXPECT_EQ would.
    EXPECT_TRUE(bytes == header) << "wrote " << bytes.size() - header.size() << " bytes";
    // The next number must follow directly on font, so WriteFont has to find the fault before it
    // reserves numbers for further objects.
    EXPECT_EQ(file.Reserve(), font + 1) << "numbers reserved for a font that was not written";
}

// In the "garbled CFF" row the TrueType outlines are removed too, so the meaningless table is the
// only one left to offer any.
INSTANTIATE_TEST_SUITE_P(
    Faces, BrokenFont,
    testing::Values(BrokenFace{"no outlines", "ABCDEF", {"glyf", "loca"}, {}, 3, "LiberationSans"},
                    BrokenFace{"glyf without loca", "ABCDEF", {"loca"}, {}, 3, "neither TrueType"},
                    BrokenFace{"no head", "ABCDEF", {"head"}, {}, 3, "head table"},
                    BrokenFace{
                        "garbled CFF", "ABCDEF", {"glyf", "loca"}, {"CFF "}, 3, "LiberationSans"},
                    BrokenFace{"garbled maxp", "ABCDEF", {}, {"maxp"}, 3, "LiberationSans"},
                    BrokenFace{"glyph not in the face", "ABCDEF", {}, {}, 60000, "glyph 60000"},
                    BrokenFace{"tag too short", "ABC", {}, {}, 3, "six capital letters"},
                    BrokenFace{"tag not capitals", "abcdef", {}, {}, 3, "six capital letters"}));

}  // namespace
