#include "report/PdfFonts.h"

#include <QPainterPath>
#include <algorithm>

#include "pdf/FaceMetrics.h"
#include "pdf/ObjectFile.h"
#include "pdf/SfntTable.h"

namespace report {

namespace {

// What a subset of the face needs: its outlines, metrics, hinting and names.
constexpr char kTables[][5] = {"head", "hhea", "maxp", "loca", "glyf", "hmtx",
                               "cvt ", "fpgm", "prep", "name", "post", "OS/2",
                               "cmap", "CFF ", "vhea", "vmtx", "gasp"};

// The face itself, whatever weight and slant were asked of it: its names and its head table,
// which holds the file's checksum and dates.
QString KeyOf(const QRawFont& font) {
    return font.familyName() + u'\n' + font.styleName() + u'\n' +
           QString::fromLatin1(font.fontTable("head").toHex());
}

pdf::FontFace TablesOf(const QRawFont& font) {
    pdf::FontFace face;
    for (const auto& tag : kTables) {
        const QByteArray table = font.fontTable(tag);
        if (!table.isEmpty()) face.tables.emplace(pdf::Tag(tag), table.toStdString());
    }
    face.fallbackName = (font.familyName() + u'-' + font.styleName()).toStdString();
    return face;
}

// Whether the font's engine draws its glyphs emboldened (whether it does depends on the font
// library, its configuration and the size): its outline of a letter is taller than the face's
// own, by about a 24th of the em.
bool Emboldens(const QRawFont& font, const pdf::FaceMetrics& face) {
    const double size = font.pixelSize();
    if (face.letter == 0 || face.letterHeight <= 0 || size <= 0) return false;
    const double drawn = font.pathForGlyph(face.letter).boundingRect().height() / size;
    return drawn - face.letterHeight > 1.0 / 48;
}

// Six capital letters that tell the subsets of one file apart, the same whatever order the
// threads met the faces in.
std::string SubsetTag(const QString& key) {
    size_t hash = qHash(key, 0);
    std::string tag(6, 'A');
    for (char& letter : tag) {
        letter = static_cast<char>('A' + hash % 26);
        hash /= 26;
    }
    return tag;
}

}  // namespace

PdfFonts::FaceInfo PdfFonts::InfoOf(size_t index) const {
    const Face& face = *faces_[index];
    return {static_cast<int>(index), face.embeddable, &face.metrics};
}

PdfFonts::FaceInfo PdfFonts::FaceOf(const QRawFont& font) {
    const QString key = KeyOf(font);
    std::lock_guard lock(mutex_);
    for (size_t i = 0; i < faces_.size(); ++i)
        if (faces_[i]->key == key) return InfoOf(i);
    auto face = std::make_unique<Face>();
    face->key = key;
    face->sfnt = TablesOf(font);
    face->metrics = pdf::ReadFaceMetrics(face->sfnt);
    // Tried now, while a face that cannot be embedded can still be drawn as outlines. One
    // instance of a variable face would carry the outlines of another.
    face->embeddable = !face->metrics.widths.empty() && font.fontTable("fvar").isEmpty() &&
                       pdf::CanEmbed(face->sfnt);
    if (!face->embeddable) face->sfnt = {};
    faces_.push_back(std::move(face));
    return InfoOf(faces_.size() - 1);
}

void PdfFonts::Take(const FontUse& use) {
    std::lock_guard lock(mutex_);
    for (const auto& [index, glyphs] : use.faces_) {
        Face& face = *faces_.at(static_cast<size_t>(index));
        if (!face.embeddable) continue;
        for (size_t glyph = 0; glyph < glyphs.size(); ++glyph) {
            const FontUse::Glyph& used = glyphs[glyph];
            if (!used.drawn) continue;
            pdf::GlyphUse& entry = face.glyphs[static_cast<uint16_t>(glyph)];
            entry.glyph = static_cast<uint16_t>(glyph);
            entry.width = WidthOf(face.metrics.widths, glyph);
            if (used.text != 0 && entry.text.empty()) entry.text = std::u32string(1, used.text);
        }
    }
}

bool PdfFonts::Write(pdf::ObjectFile& file, int dictionary) {
    std::lock_guard lock(mutex_);
    std::string names = "<<";
    bool openType = false;
    for (size_t i = 0; i < faces_.size(); ++i) {
        Face& face = *faces_[i];
        if (!face.embeddable || face.glyphs.empty()) continue;
        std::vector<pdf::GlyphUse> glyphs;
        glyphs.reserve(face.glyphs.size());
        for (auto& [glyph, use] : face.glyphs) glyphs.push_back(std::move(use));
        const int number = file.Reserve();
        pdf::WriteFont(file, number, face.sfnt, glyphs, SubsetTag(face.key));
        names += " /F" + std::to_string(i) + ' ' + std::to_string(number) + " 0 R";
        openType = openType || !face.sfnt.tables.contains(pdf::Tag("glyf"));
    }
    file.Write(dictionary, names + " >>");
    return openType;
}

const FontUse::Font& FontUse::Of(const QRawFont& font) {
    // A page uses a few fonts: each is looked up once.
    for (Font& known : met_)
        if (known.raw == font) return known;
    const PdfFonts::FaceInfo face = fonts_.FaceOf(font);
    Font added{font, face.index, face.embeddable, face.metrics, &faces_[face.index]};
    // As the text layout does where the face lacks the weight or slant asked of it.
    added.emboldened =
        font.weight() >= QFont::Bold && !face.metrics->bold && Emboldens(font, *face.metrics);
    added.slanted = font.style() != QFont::StyleNormal && !face.metrics->italic;
    met_.push_back(added);
    return met_.back();
}

double FontUse::Width(const Font& font, uint32_t glyph) {
    std::vector<Glyph>& glyphs = *font.glyphs;
    if (glyph >= glyphs.size()) glyphs.resize(std::max<size_t>(glyph + 1, 256));
    glyphs[glyph].drawn = true;
    return WidthOf(font.metrics->widths, glyph);
}

void FontUse::NoteText(const Font& font, const QString& text, const QList<quint32>& drawn) {
    std::vector<Glyph>& glyphs = *font.glyphs;
    for (const quint32 glyph : drawn) {
        if (glyph >= glyphs.size()) glyphs.resize(glyph + 1);
        glyphs[glyph].looked = true;
    }
    for (const char32_t character : text.toUcs4()) {
        const QString one = QString::fromUcs4(&character, 1);
        quint32 glyph = 0;
        int count = 1;
        if (!font.raw.glyphIndexesForChars(one.constData(), static_cast<int>(one.size()), &glyph,
                                           &count) ||
            count != 1 || glyph == 0)
            continue;
        if (glyph >= glyphs.size()) glyphs.resize(glyph + 1);
        if (glyphs[glyph].text == 0) glyphs[glyph].text = character;
    }
}

}  // namespace report
