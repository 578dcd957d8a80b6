// The font program that a PDF embeds: the face cut down to the glyphs used, glyph numbers kept.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "pdf/EmbeddedFont.h"

namespace pdf {

// The face as an sfnt file holding only `glyphs` and glyph 0, every glyph keeping its number, and
// its outlines in table `outlines` ("glyf" or "CFF "). Throws std::runtime_error naming the font
// (`name`) when the face cannot be read or subset, or a glyph is not in it.
std::string SubsetFont(const FontFace& face, const std::vector<uint16_t>& glyphs,
                       const std::string& name, uint32_t outlines);

// For each of `glyphs` that a character of the face's character map leads to, the lowest such
// character: the text of a glyph that shaping made (a ligature, a letter's form in a joined
// script), as the face itself names it.
std::map<uint16_t, char32_t> CharactersOf(const FontFace& face,
                                          const std::vector<uint16_t>& glyphs);

// The face's glyph for `character` and the height of its outline in ems (0 when it has none), as
// the face draws it; glyph 0 when the face has no glyph for it.
std::pair<uint16_t, double> OutlineOf(const FontFace& face, char32_t character);

}  // namespace pdf
