/*
 * Turns glyph uses into the text of a PDF font's width array and ToUnicode map. UniqueGlyphs comes
 * first: it sorts by glyph number and removes duplicates, which WidthEntries needs to form its
 * runs. Widths are compared and printed as whole thousandths, so equality is exact and no exponent
 * can appear in the output.
 */
#include "pdf/FontMaps.h"

#include <cmath>
#include <cstdio>
#include <map>

namespace pdf {

namespace {

// A CMap's bfchar block holds at most 100 entries.
constexpr size_t kBlockSize = 100;
// Far beyond any width or coordinate, and still exact in thousandths.
constexpr double kLargest = 1e12;

// Clamping comes before the scaling so that llround gets at most 1e15 in magnitude, which fits an
// int64_t. NaN and the infinities become 0.
int64_t Thousandths(double value) {
    if (!std::isfinite(value)) return 0;
    return std::llround(std::fmax(-kLargest, std::fmin(kLargest, value)) * 1000);
}

// Prints with integer arithmetic alone, so the locale cannot change the decimal point. -1500 gives
// "-1.5", and a tiny negative value already rounded to 0 prints as "0", not "-0".
std::string NumberOfThousandths(int64_t thousandths) {
    const bool negative = thousandths < 0;
    const uint64_t magnitude =
        negative ? static_cast<uint64_t>(-thousandths) : static_cast<uint64_t>(thousandths);
    std::string text = negative ? "-" : "";
    text += std::to_string(magnitude / 1000);
    const auto fraction = static_cast<unsigned>(magnitude % 1000);
    if (fraction == 0) return text;
    char decimals[8];
    // The padding keeps leading zeros: 50 becomes "050", then "05" after trimming, for 0.05. The
    // trimming loop ends because the fraction is not 0.
    std::snprintf(decimals, sizeof decimals, "%03u", fraction);
    std::string digits = decimals;
    while (digits.back() == '0') digits.pop_back();
    return text + "." + digits;
}

// Readers take /DW as an integer only (poppler ignores one with decimals), so the default is the
// commonest width rounded; the glyphs that have exactly it go without an entry.
int64_t DefaultWidth(const std::vector<GlyphUse>& glyphs) {
    std::map<int64_t, int> counts;
    for (const GlyphUse& glyph : glyphs) ++counts[Thousandths(glyph.width)];
    // With no glyphs the default stays 1000, the PDF format's own default width.
    int64_t commonest = 1000 * 1000;
    int most = 0;
    for (const auto& [width, count] : counts) {
        // The map runs from the narrowest width up and the comparison is strict, so a tie goes to
        // the narrower width.
        if (count > most) {
            commonest = width;
            most = count;
        }
    }
    // Rounds half away from zero: 500600 becomes 501000. Glyphs of width 500.6 then differ from
    // the default and still get their own entries.
    return commonest >= 0 ? (commonest + 500) / 1000 * 1000 : -((-commonest + 500) / 1000 * 1000);
}

std::string Hex4(unsigned value) {
    char text[8];
    std::snprintf(text, sizeof text, "%04X", value & 0xFFFFu);
    return text;
}

// The characters as UTF-16BE hex; what is not a Unicode scalar value is left out.
std::string Utf16Hex(const std::u32string& text) {
    std::string hex;
    for (const char32_t c : text) {
        if (c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) continue;
        if (c < 0x10000) {
            hex += Hex4(c);
        } else {
            // Characters above U+FFFF become a surrogate pair: U+1F600 less 0x10000 is 0xF600,
            // which gives D83D and DE00.
            hex += Hex4(0xD800 + ((c - 0x10000) >> 10));
            hex += Hex4(0xDC00 + ((c - 0x10000) & 0x3FF));
        }
    }
    return hex;
}

// 250 entries make blocks of 100, 100 and 50; no entries make no block at all, so an empty one is
// not written.
std::string BfcharBlocks(const std::vector<std::string>& entries) {
    std::string blocks;
    for (size_t first = 0; first < entries.size(); first += kBlockSize) {
        const size_t end = std::min(entries.size(), first + kBlockSize);
        blocks += std::to_string(end - first) + " beginbfchar\n";
        for (size_t i = first; i < end; ++i) blocks += entries[i];
        blocks += "endbfchar\n";
    }
    return blocks;
}

}  // namespace

std::vector<GlyphUse> UniqueGlyphs(const std::vector<GlyphUse>& glyphs) {
    std::map<uint16_t, GlyphUse> byNumber;
    for (const GlyphUse& glyph : glyphs) {
        // The first use of a glyph fixes its width. Later uses can only supply a text that is
        // still missing.
        const auto [found, added] = byNumber.try_emplace(glyph.glyph, glyph);
        if (!added && found->second.text.empty()) found->second.text = glyph.text;
    }
    std::vector<GlyphUse> unique;
    unique.reserve(byNumber.size());
    for (auto& [number, glyph] : byNumber) unique.push_back(std::move(glyph));
    return unique;
}

std::string PdfNumber(double value) {
    return NumberOfThousandths(Thousandths(value));
}

// Needs glyphs in ascending order without duplicates. Widths 600, 700, 500, 500 and 650 for glyphs
// 3, 4, 5, 6 and 8 give /DW 500 and the runs "3 [600 700]" and "8 [650]".
std::string WidthEntries(const std::vector<GlyphUse>& glyphs) {
    const int64_t common = DefaultWidth(glyphs);
    std::string runs;
    int next = -1;  // the glyph that would continue the open run
    for (const GlyphUse& glyph : glyphs) {
        const int64_t width = Thousandths(glyph.width);
        // Skipping leaves `next` as it was, so the following glyph with a width of its own no
        // longer matches it and starts a new run.
        if (width == common) continue;
        if (glyph.glyph != next) {
            if (next >= 0) runs += "]\n";
            runs += std::to_string(glyph.glyph) + " [";
        } else {
            runs += ' ';
        }
        runs += NumberOfThousandths(width);
        next = glyph.glyph + 1;
    }
    std::string entries = "/DW " + NumberOfThousandths(common);
    // The last run is still open here; the first bracket closes it and the second closes the /W
    // array.
    if (!runs.empty()) entries += " /W [\n" + runs + "]\n]";
    return entries;
}

// A glyph may stand for several characters: glyph 12 with the text "fi" gives <000C> <00660069>.
std::string ToUnicodeCMap(const std::vector<GlyphUse>& glyphs) {
    std::vector<std::string> entries;
    for (const GlyphUse& glyph : glyphs) {
        const std::string text = Utf16Hex(glyph.text);
        if (!text.empty())
            entries.push_back(std::string("<").append(Hex4(glyph.glyph)) + "> <" + text + ">\n");
    }
    return "/CIDInit /ProcSet findresource begin\n"
           "12 dict begin\n"
           "begincmap\n"
           "/CIDSystemInfo << /Registry (Adobe) /Ordering (UCS) /Supplement 0 >> def\n"
           "/CMapName /Adobe-Identity-UCS def\n"
           "/CMapType 2 def\n"
           "1 begincodespacerange\n"
           "<0000> <FFFF>\n"
           "endcodespacerange\n" +
           BfcharBlocks(entries) +
           "endcmap\n"
           "CMapName currentdict /CMap defineresource pop\n"
           "end\n"
           "end\n";
}

}  // namespace pdf
