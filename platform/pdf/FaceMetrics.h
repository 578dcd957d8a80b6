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
    // The glyph of a capital H (0: none) and the height of its outline in ems.
    uint16_t letter = 0;
    double letterHeight = 0;
};

// Reads the face's metrics; a face without usable horizontal metrics has no widths.
FaceMetrics ReadFaceMetrics(const FontFace& face);

// Whether `face` can be embedded: it has outlines and HarfBuzz can subset it.
bool CanEmbed(const FontFace& face);

}  // namespace pdf
