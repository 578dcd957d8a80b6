// What drawing text in a face needs to know of it beyond its glyphs: the advance widths the
// embedded font will carry, and the weight and slant the face has of its own (a text laid out in a
// weight or slant the face lacks was emboldened or slanted by the text layout).
#pragma once

#include <cstdint>
#include <vector>

#include "pdf/EmbeddedFont.h"

namespace pdf {

struct FaceMetrics {
    std::vector<float> widths;  // thousandths of the em, by glyph; past its end, the last one's
    bool bold = false;
    bool italic = false;
    bool fixedPitch = false;
};

// Reads the face's metrics; a face without usable horizontal metrics has no widths.
FaceMetrics ReadFaceMetrics(const FontFace& face);

// The height of the outline of `glyph` as the face draws it, in ems, from its TrueType outline
// table; 0 when the face has none or the glyph has no outline.
double OutlineHeight(const FontFace& face, uint16_t glyph);

// Whether `face` can be embedded: it has outlines and HarfBuzz can subset it.
bool CanEmbed(const FontFace& face);

}  // namespace pdf
