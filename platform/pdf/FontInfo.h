// What a font descriptor says about a face, read from its sfnt tables and scaled to 1000 units
// per em.
#pragma once

#include <string>

#include "pdf/EmbeddedFont.h"

namespace pdf {

enum class Outlines { TrueType, Cff };

struct FontInfo {
    std::string postScriptName;  // cleaned for a PDF name, never empty
    Outlines outlines = Outlines::TrueType;
    int flags = 0;  // the font descriptor's /Flags
    int bbox[4] = {0, 0, 0, 0};
    double italicAngle = 0;
    int ascent = 0;
    int descent = 0;
    int capHeight = 0;
    int stemV = 0;
};

// Throws std::runtime_error, naming the font, when the face has no outlines a PDF can embed or no
// usable head table.
FontInfo ReadFontInfo(const FontFace& face);

// `name` with what a PDF name or a PostScript name cannot hold removed; empty when nothing is left.
std::string CleanPostScriptName(std::string_view name);

// The name table's PostScript name (name ID 6) from a Mac Roman or Windows Unicode record, cleaned;
// empty when there is none.
std::string NameTablePostScriptName(std::string_view nameTable);

}  // namespace pdf
