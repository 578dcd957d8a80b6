// A TrueType or OpenType face embedded in a PDF as a composite font holding only the glyphs used:
// glyph numbers are the text's codes (two bytes each), so text is drawn with the glyphs the text
// layout chose, and a ToUnicode map gives the text back to readers and searches.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "pdf/ObjectFile.h"

namespace pdf {

struct FontFace {
    // The face's tables by their tag (as the four bytes read big-endian), as in its font file.
    std::map<uint32_t, std::string> tables;
    // Used as the PostScript name when the face's name table has none.
    std::string fallbackName;
};

struct GlyphUse {
    uint16_t glyph = 0;
    double width = 0;     // advance in thousandths of the em, as the text was laid out with
    std::u32string text;  // the characters the glyph stands for; empty: unknown
};

// Writes `face` as a Type0 font dictionary in object `fontObject` of `file` (already reserved),
// with its descendant CID font, font descriptor, the embedded subset of the face that holds the
// glyphs of `glyphs`, and a ToUnicode map. `tag` (six capital letters) prefixes the font's name
// as a subset's must. Throws std::runtime_error with a clear message when the face cannot be
// read or subset.
// `glyphs` may name a glyph more than once: its first width and its first text that is not empty
// count. Nothing is written into `file`, and no number reserved, when the font cannot be embedded
// (std::runtime_error, naming the font) or `tag` is not six capital letters
// (std::invalid_argument); an error of `file`'s sink may leave some of the font's objects written.
void WriteFont(ObjectFile& file, int fontObject, const FontFace& face,
               const std::vector<GlyphUse>& glyphs, std::string_view tag);

}  // namespace pdf
