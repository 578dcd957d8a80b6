#include "pdf/EmbeddedFont.h"

#include <unicode/normalizer2.h>
#include <unicode/unistr.h>

#include <stdexcept>

#include "pdf/FontInfo.h"
#include "pdf/FontMaps.h"
#include "pdf/FontSubset.h"
#include "pdf/SfntTable.h"

namespace pdf {

namespace {

// The objects of one font, made in full before any number is reserved, so that a font that
// cannot be embedded leaves the file as it was.
struct FontObjects {
    std::string baseFont;  // "/TAG+NAME"
    FontInfo info;
    std::string widths;
    std::string program;
    std::string toUnicode;
};

std::string Ref(int number) {
    return std::to_string(number) + " 0 R";
}

void CheckTag(std::string_view tag) {
    bool capitals = tag.size() == 6;
    for (const char c : tag) capitals = capitals && c >= 'A' && c <= 'Z';
    if (!capitals) throw std::invalid_argument("A font subset's tag must be six capital letters");
}

// A ligature's or a joined letter's presentation form as the letters it stands for ("ﬁ" as "fi"),
// which is what a search or a copy of the text wants; any other character as it is.
std::u32string LettersOf(char32_t character) {
    const bool presentationForm = (character >= 0xFB00 && character <= 0xFDFF) ||
                                  (character >= 0xFE70 && character <= 0xFEFF);
    UErrorCode status = U_ZERO_ERROR;
    const icu::Normalizer2* compatibility = icu::Normalizer2::getNFKCInstance(status);
    if (!presentationForm || U_FAILURE(status)) return std::u32string(1, character);
    const icu::UnicodeString letters =
        compatibility->normalize(icu::UnicodeString(static_cast<UChar32>(character)), status);
    if (U_FAILURE(status) || letters.isEmpty()) return std::u32string(1, character);
    std::u32string text;
    for (int32_t at = 0; at < letters.length(); at = letters.moveIndex32(at, 1))
        text += static_cast<char32_t>(letters.char32At(at));
    return text;
}

// The glyphs whose text the caller did not know get the character the face maps to them.
void NameUnknownTexts(const FontFace& face, std::vector<GlyphUse>& glyphs) {
    std::vector<uint16_t> unknown;
    for (const GlyphUse& glyph : glyphs)
        if (glyph.text.empty()) unknown.push_back(glyph.glyph);
    const std::map<uint16_t, char32_t> characters = CharactersOf(face, unknown);
    for (GlyphUse& glyph : glyphs)
        if (const auto found = characters.find(glyph.glyph);
            glyph.text.empty() && found != characters.end())
            glyph.text = LettersOf(found->second);
}

FontObjects MakeObjects(const FontFace& face, const std::vector<GlyphUse>& glyphs,
                        std::string_view tag) {
    FontObjects objects;
    objects.info = ReadFontInfo(face);
    objects.baseFont.append("/").append(tag).append("+").append(objects.info.postScriptName);
    std::vector<GlyphUse> unique = UniqueGlyphs(glyphs);
    NameUnknownTexts(face, unique);
    std::vector<uint16_t> numbers;
    numbers.reserve(unique.size());
    for (const GlyphUse& glyph : unique) numbers.push_back(glyph.glyph);
    const bool trueType = objects.info.outlines == Outlines::TrueType;
    objects.program = SubsetFont(face, numbers, objects.info.postScriptName,
                                 trueType ? Tag("glyf") : Tag("CFF "));
    objects.widths = WidthEntries(unique);
    objects.toUnicode = ToUnicodeCMap(unique);
    return objects;
}

std::string Type0Font(const FontObjects& objects, int descendant, int toUnicode) {
    return "<< /Type /Font /Subtype /Type0 /BaseFont " + objects.baseFont +
           " /Encoding /Identity-H /DescendantFonts [" + Ref(descendant) + "] /ToUnicode " +
           Ref(toUnicode) + " >>";
}

std::string CidFont(const FontObjects& objects, int descriptor) {
    const bool trueType = objects.info.outlines == Outlines::TrueType;
    return std::string("<< /Type /Font /Subtype ") +
           (trueType ? "/CIDFontType2" : "/CIDFontType0") + " /BaseFont " + objects.baseFont +
           " /CIDSystemInfo << /Registry (Adobe) /Ordering (Identity) /Supplement 0 >>" +
           " /FontDescriptor " + Ref(descriptor) + " " + objects.widths +
           (trueType ? " /CIDToGIDMap /Identity" : "") + " >>";
}

std::string Descriptor(const FontObjects& objects, int program) {
    const FontInfo& info = objects.info;
    const char* file = info.outlines == Outlines::TrueType ? "/FontFile2 " : "/FontFile3 ";
    return "<< /Type /FontDescriptor /FontName " + objects.baseFont + " /Flags " +
           std::to_string(info.flags) + " /FontBBox [" + std::to_string(info.bbox[0]) + " " +
           std::to_string(info.bbox[1]) + " " + std::to_string(info.bbox[2]) + " " +
           std::to_string(info.bbox[3]) + "] /ItalicAngle " + PdfNumber(info.italicAngle) +
           " /Ascent " + std::to_string(info.ascent) + " /Descent " + std::to_string(info.descent) +
           " /CapHeight " + std::to_string(info.capHeight) + " /StemV " +
           std::to_string(info.stemV) + " " + file + Ref(program) + " >>";
}

std::string ProgramDictionary(const FontObjects& objects) {
    if (objects.info.outlines == Outlines::Cff) return "/Subtype /OpenType";
    return "/Length1 " + std::to_string(objects.program.size());
}

}  // namespace

void WriteFont(ObjectFile& file, int fontObject, const FontFace& face,
               const std::vector<GlyphUse>& glyphs, std::string_view tag) {
    CheckTag(tag);
    const FontObjects objects = MakeObjects(face, glyphs, tag);
    const int descendant = file.Reserve();
    const int descriptor = file.Reserve();
    const int program = file.Reserve();
    const int toUnicode = file.Reserve();
    file.WriteCompressed(program, ProgramDictionary(objects), objects.program);
    file.WriteCompressed(toUnicode, "", objects.toUnicode);
    file.Write(descriptor, Descriptor(objects, program));
    file.Write(descendant, CidFont(objects, descriptor));
    file.Write(fontObject, Type0Font(objects, descendant, toUnicode));
}

}  // namespace pdf
