#include "report/PdfFonts.h"

#include <algorithm>

#include "pdf/ObjectFile.h"

namespace report {

namespace {

uint32_t Tag(const char* name) {
    return static_cast<uint32_t>(static_cast<unsigned char>(name[0])) << 24 |
           static_cast<uint32_t>(static_cast<unsigned char>(name[1])) << 16 |
           static_cast<uint32_t>(static_cast<unsigned char>(name[2])) << 8 |
           static_cast<uint32_t>(static_cast<unsigned char>(name[3]));
}

// What a subset of the face needs: its outlines, metrics, hinting and names.
constexpr const char* kTables[] = {"head", "hhea", "maxp", "loca", "glyf", "hmtx",
                                   "cvt ", "fpgm", "prep", "name", "post", "OS/2",
                                   "cmap", "CFF ", "vhea", "vmtx", "gasp"};

QString KeyOf(const QRawFont& font) {
    return font.familyName() + u'\n' + font.styleName() + u'\n' + QString::number(font.weight()) +
           u'\n' + QString::number(static_cast<int>(font.style()));
}

pdf::FontFace TablesOf(const QRawFont& font) {
    pdf::FontFace face;
    for (const char* tag : kTables) {
        const QByteArray table = font.fontTable(tag);
        if (!table.isEmpty()) face.tables.emplace(Tag(tag), table.toStdString());
    }
    face.fallbackName = (font.familyName() + u'-' + font.styleName()).toStdString();
    return face;
}

uint16_t Uint16At(const std::string& table, size_t at) {
    if (at + 2 > table.size()) return 0;
    return static_cast<uint16_t>(static_cast<unsigned char>(table[at]) << 8 |
                                 static_cast<unsigned char>(table[at + 1]));
}

// The advance widths of the metrics table in thousandths of the em: the same for every size, as
// the embedded font's widths must be.
std::vector<float> WidthsOf(const pdf::FontFace& face) {
    const auto table = [&](const char* tag) -> const std::string& {
        static const std::string none;
        const auto found = face.tables.find(Tag(tag));
        return found == face.tables.end() ? none : found->second;
    };
    const std::string& head = table("head");
    const std::string& metrics = table("hmtx");
    const double unitsPerEm = Uint16At(head, 18);
    const size_t longMetrics = Uint16At(table("hhea"), 34);
    std::vector<float> widths;
    if (unitsPerEm <= 0) return widths;
    for (size_t glyph = 0; glyph < longMetrics && glyph * 4 + 2 <= metrics.size(); ++glyph)
        widths.push_back(static_cast<float>(Uint16At(metrics, glyph * 4) * 1000.0 / unitsPerEm));
    return widths;
}

bool HasOutlines(const pdf::FontFace& face) {
    const auto has = [&](const char* tag) { return face.tables.contains(Tag(tag)); };
    return (has("glyf") && has("loca")) || has("CFF ");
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

PdfFonts::FaceInfo PdfFonts::FaceOf(const QRawFont& font) {
    const QString key = KeyOf(font);
    std::lock_guard lock(mutex_);
    for (size_t i = 0; i < faces_.size(); ++i)
        if (faces_[i]->key == key) return {static_cast<int>(i), faces_[i]->widths.get()};
    auto face = std::make_unique<Face>();
    face->key = key;
    face->tables = TablesOf(font);
    face->embeddable = HasOutlines(face->tables);
    std::vector<float> widths = WidthsOf(face->tables);
    if (widths.empty()) face->embeddable = false;
    if (face->embeddable)
        face->widths = std::make_unique<const std::vector<float>>(std::move(widths));
    else
        face->tables = {};
    faces_.push_back(std::move(face));
    return {static_cast<int>(faces_.size() - 1), faces_.back()->widths.get()};
}

void PdfFonts::Take(const FontUse& use) {
    std::lock_guard lock(mutex_);
    for (const auto& [index, glyphs] : use.faces_) {
        Face& face = *faces_.at(static_cast<size_t>(index));
        if (!face.widths) continue;
        for (size_t glyph = 0; glyph < glyphs.size(); ++glyph) {
            const FontUse::Glyph& used = glyphs[glyph];
            if (!used.drawn) continue;
            pdf::GlyphUse& entry = face.glyphs[static_cast<uint16_t>(glyph)];
            entry.glyph = static_cast<uint16_t>(glyph);
            entry.width = WidthOf(*face.widths, glyph);
            if (used.text != 0 && entry.text.empty()) entry.text = std::u32string(1, used.text);
        }
    }
}

void PdfFonts::Write(pdf::ObjectFile& file, int dictionary) {
    std::lock_guard lock(mutex_);
    std::string names = "<<";
    for (size_t i = 0; i < faces_.size(); ++i) {
        Face& face = *faces_[i];
        if (!face.embeddable || face.glyphs.empty()) continue;
        std::vector<pdf::GlyphUse> glyphs;
        glyphs.reserve(face.glyphs.size());
        for (auto& [glyph, use] : face.glyphs) glyphs.push_back(std::move(use));
        const int number = file.Reserve();
        pdf::WriteFont(file, number, face.tables, glyphs, SubsetTag(face.key));
        names += " /F" + std::to_string(i) + ' ' + std::to_string(number) + " 0 R";
    }
    file.Write(dictionary, names + " >>");
}

const FontUse::Font& FontUse::Of(const QRawFont& font) {
    // A page uses a few fonts, mostly one after another: the last one met comes first.
    for (Font& known : met_)
        if (known.raw == font) return known;
    const PdfFonts::FaceInfo face = fonts_.FaceOf(font);
    met_.push_back({font, face.index, face.widths != nullptr, face.widths, &faces_[face.index]});
    return met_.back();
}

double FontUse::Width(const Font& font, uint32_t glyph) {
    std::vector<Glyph>& glyphs = *font.glyphs;
    if (glyph >= glyphs.size()) glyphs.resize(std::max<size_t>(glyph + 1, 256));
    glyphs[glyph].drawn = true;
    return WidthOf(*font.widths, glyph);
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
