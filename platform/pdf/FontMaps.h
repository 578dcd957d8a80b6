// The text of a font's glyph widths and of its ToUnicode map, from the glyphs a document uses.
#pragma once

#include <string>
#include <vector>

#include "pdf/EmbeddedFont.h"

namespace pdf {

// Each glyph once, by glyph number: the first width given, the first text that is not empty.
std::vector<GlyphUse> UniqueGlyphs(const std::vector<GlyphUse>& glyphs);

// `value` as a PDF number: at most three decimals, no exponent; 0 for what is not finite.
std::string PdfNumber(double value);

// "/DW w /W [...]" for glyphs from UniqueGlyphs: the commonest width, rounded to a whole number, as
// the default, the other widths in runs of consecutive glyphs.
std::string WidthEntries(const std::vector<GlyphUse>& glyphs);

// A ToUnicode CMap for glyphs from UniqueGlyphs, the glyph number being the two-byte code; glyphs
// without text are left out.
std::string ToUnicodeCMap(const std::vector<GlyphUse>& glyphs);

}  // namespace pdf
