#include "pdf/FaceMetrics.h"

#include <stdexcept>
#include <tuple>

#include "pdf/FontInfo.h"
#include "pdf/FontSubset.h"
#include "pdf/SfntTable.h"

namespace pdf {

namespace {

SfntTable TableOf(const FontFace& face, uint32_t tag) {
    const auto found = face.tables.find(tag);
    return SfntTable(found == face.tables.end() ? std::string_view() : found->second);
}

// The advance widths of the metrics table: the same for every size, as a PDF font's are.
std::vector<float> Widths(const FontFace& face) {
    const SfntTable head = TableOf(face, Tag("head"));
    const SfntTable metrics = TableOf(face, Tag("hmtx"));
    const double unitsPerEm = head.U16(18);
    const size_t longMetrics = TableOf(face, Tag("hhea")).U16(34);
    std::vector<float> widths;
    if (unitsPerEm <= 0) return widths;
    for (size_t glyph = 0; glyph < longMetrics && metrics.Has(glyph * 4, 2); ++glyph)
        widths.push_back(static_cast<float>(metrics.U16(glyph * 4) * 1000.0 / unitsPerEm));
    return widths;
}

}  // namespace

FaceMetrics ReadFaceMetrics(const FontFace& face) {
    FaceMetrics metrics;
    metrics.widths = Widths(face);
    const SfntTable os2 = TableOf(face, Tag("OS/2"));
    const uint16_t macStyle = TableOf(face, Tag("head")).U16(44);
    const uint16_t selection = os2.U16(62);
    // The style bits as the font libraries read them: the OS/2 selection, else the head table's.
    metrics.bold = (selection & 0x20) != 0 || (macStyle & 0x01) != 0;
    metrics.italic = (selection & 0x201) != 0 || (macStyle & 0x02) != 0;
    metrics.fixedPitch = TableOf(face, Tag("post")).U32(12) != 0;
    std::tie(metrics.letter, metrics.letterHeight) = OutlineOf(face, U'H');
    return metrics;
}

bool CanEmbed(const FontFace& face) {
    try {
        const FontInfo info = ReadFontInfo(face);
        SubsetFont(face, {}, info.postScriptName,
                   info.outlines == Outlines::TrueType ? Tag("glyf") : Tag("CFF "));
        return true;
    } catch (const std::runtime_error&) {
        return false;
    }
}

}  // namespace pdf
