// Faces read from the machine's font files, text shaped to glyph numbers, and one-page PDFs that
// draw it, for the embedded font tests.
#pragma once

#include <string>
#include <vector>

#include "pdf/EmbeddedFont.h"

namespace pdftest {

constexpr const char* kLiberationSans =
    "/usr/share/fonts/truetype/liberation2/LiberationSans-Regular.ttf";

std::string ReadFile(const std::string& path);

// The tables of the first face in an sfnt file.
pdf::FontFace ReadFace(const std::string& path);

// Each character of `text` as the face's glyph for it (the file's cmap), with its advance in
// thousandths of the em; a character the face has no glyph for fails the test.
std::vector<pdf::GlyphUse> Glyphs(const std::string& path, const std::u32string& text);

// A glyph's outline box in font units; all zero for a glyph without an outline.
struct Extents {
    int width = 0;
    int height = 0;
};
unsigned GlyphCount(const std::string& fontFile);
Extents GlyphExtents(const std::string& fontFile, uint16_t glyph);

// A PDF of one page that shows `glyphs` in order with `face` embedded, from kTextLeft points at
// kTextSize points; returns its bytes.
constexpr double kTextLeft = 40;
constexpr double kTextSize = 14;
std::string OnePagePdf(const std::string& path, const pdf::FontFace& face,
                       const std::vector<pdf::GlyphUse>& glyphs);

struct ToolRun {
    int status = -1;
    std::string output;  // stdout and stderr
};
ToolRun Run(const std::string& command);

}  // namespace pdftest
