// The fonts of one PDF of ours. Each face gets its resource name once, on whichever thread meets
// it first, and its tables are copied then; each thread notes the glyphs it draws in a FontUse of
// its own and hands them over when it is done, so drawing takes no lock.
#pragma once

#include <QList>
#include <QRawFont>
#include <QString>
#include <algorithm>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "pdf/EmbeddedFont.h"
#include "pdf/FaceMetrics.h"

namespace pdf {
class ObjectFile;
}

namespace report {

class FontUse;

// The width of `glyph` in a face's table of widths: glyphs past its end have the last one's.
inline double WidthOf(const std::vector<float>& widths, size_t glyph) {
    return widths.empty() ? 0.0 : widths[std::min(glyph, widths.size() - 1)];
}

class PdfFonts {
  public:
    struct FaceInfo {
        int index = 0;
        bool embeddable = false;                    // else its glyphs are drawn as outlines
        const pdf::FaceMetrics* metrics = nullptr;  // never changes
    };
    // The face of `font`. Thread-safe.
    FaceInfo FaceOf(const QRawFont& font);
    // Takes the glyphs a thread drew. Thread-safe.
    void Take(const FontUse& use);
    // Writes every embeddable face into `file`, and the font resource dictionary, naming face i
    // /F<i>, as object `dictionary`. Returns whether a face went in as OpenType (CFF outlines),
    // which the file's version must allow.
    bool Write(pdf::ObjectFile& file, int dictionary);

  private:
    FaceInfo InfoOf(size_t index) const;

    struct Face {
        QString key;
        bool embeddable = false;
        pdf::FontFace sfnt;  // its tables
        pdf::FaceMetrics metrics;
        std::map<uint16_t, pdf::GlyphUse> glyphs;
    };

    std::mutex mutex_;
    std::vector<std::unique_ptr<Face>> faces_;
};

// What one thread drew in the fonts of a PDF.
class FontUse {
  public:
    struct Glyph {
        bool drawn = false;
        bool looked = false;  // its text was looked for, found or not (a ligature has none)
        char32_t text = 0;    // 0: not known
    };
    struct Font {
        QRawFont raw;
        int face = 0;
        bool embedded = false;
        const pdf::FaceMetrics* metrics = nullptr;  // of the face
        std::vector<Glyph>* glyphs = nullptr;       // of the face, by glyph
        // Drawn bolder or slanted, as the text layout does where the face lacks the weight or
        // slant asked of it.
        bool emboldened = false;
        bool slanted = false;
    };

    explicit FontUse(PdfFonts& fonts) : fonts_(fonts) {}
    FontUse(const FontUse&) = delete;
    FontUse& operator=(const FontUse&) = delete;

    // The face of `font`, looked up once for each font this thread meets.
    const Font& Of(const QRawFont& font);
    // The advance of `glyph` of `font` in thousandths of the em, noting the glyph as drawn.
    double Width(const Font& font, uint32_t glyph);
    // Whether the character `glyph` stands for was looked for yet.
    static bool LookedFor(const Font& font, uint32_t glyph) {
        return glyph < font.glyphs->size() && (*font.glyphs)[glyph].looked;
    }
    // Notes the characters of `text` as what their glyphs in `font` stand for, and `glyphs` (those
    // drawn for `text`) as looked for.
    void NoteText(const Font& font, const QString& text, const QList<quint32>& glyphs);

  private:
    friend class PdfFonts;

    PdfFonts& fonts_;
    std::vector<Font> met_;
    std::map<int, std::vector<Glyph>> faces_;  // by face
};

}  // namespace report
