/*
 * Builds the values of a PDF font descriptor from a face's sfnt tables. ReadFontInfo settles the
 * PostScript name first, because the errors thrown after it name the font; it then picks the
 * outline kind, checks the head table and only after that computes metrics, flags and stem width.
 * Fields are read through SfntTable, so a missing or short table yields zeros, which several
 * helpers take as the cue for a fallback.
 */
#include "pdf/FontInfo.h"

#include <cmath>
#include <stdexcept>

#include "pdf/SfntTable.h"

namespace pdf {

namespace {

// The font descriptor's flag bits.
constexpr int kFixedPitch = 1 << 0;
constexpr int kSerif = 1 << 1;
constexpr int kSymbolic = 1 << 2;
constexpr int kScript = 1 << 3;
constexpr int kNonsymbolic = 1 << 5;
constexpr int kItalic = 1 << 6;

// A PostScript name holds at most 63 characters.
constexpr size_t kMaxNameLength = 63;
constexpr int kNameId = 6;

// The sans classes and the script class of the OS/2 table's IBM family class.
constexpr int kSansClass = 8;
constexpr int kScriptClass = 10;
constexpr int kSymbolicClass = 12;

// An absent table becomes an empty one, so callers can read fields without a separate case. The
// result is a view into the face's bytes and must not outlive them.
SfntTable TableOf(const FontFace& face, uint32_t tag) {
    const auto found = face.tables.find(tag);
    return SfntTable(found == face.tables.end() ? std::string_view() : found->second);
}

// A table that is listed but has no bytes counts as absent.
bool HasTable(const FontFace& face, uint32_t tag) {
    const auto found = face.tables.find(tag);
    return found != face.tables.end() && !found->second.empty();
}

// Tries the name table, then the face's fallback name, then the literal "Font", so the result is
// not empty even when cleaning removes every character.
std::string PostScriptName(const FontFace& face) {
    const auto names = face.tables.find(Tag("name"));
    if (names != face.tables.end()) {
        std::string name = NameTablePostScriptName(names->second);
        if (!name.empty()) return name;
    }
    std::string name = CleanPostScriptName(face.fallbackName);
    return name.empty() ? "Font" : name;
}

// An odd last byte is ignored. The placeholder 0x7F lies just past '~', the last character
// CleanPostScriptName keeps.
std::string FromUtf16(std::string_view bytes) {
    std::string ascii;
    const SfntTable units(bytes);
    for (size_t at = 0; at + 1 < bytes.size(); at += 2) {
        const uint16_t unit = units.U16(at);
        // Only ASCII survives the cleaning; anything else is dropped here already.
        ascii += unit < 0x80 ? static_cast<char>(unit) : '\x7F';
    }
    return ascii;
}

// TrueType needs both tables, since loca holds the offsets of the glyphs in glyf. A face that also
// has a CFF table still counts as TrueType.
Outlines OutlinesOf(const FontFace& face, const std::string& name) {
    if (HasTable(face, Tag("glyf")) && HasTable(face, Tag("loca"))) return Outlines::TrueType;
    if (HasTable(face, Tag("CFF "))) return Outlines::Cff;
    throw std::runtime_error("The font " + name +
                             " has neither TrueType (glyf, loca) nor CFF outlines to embed");
}

bool IsSerif(const SfntTable& os2) {
    // The class is the high byte of a signed field: 0x0805 gives 8, a sans class, while a value
    // with the top bit set turns negative and is no serif.
    const int familyClass = os2.S16(30) >> 8;
    if (familyClass != 0) return familyClass > 0 && familyClass < kSansClass && familyClass != 6;
    // Without a class: the PANOSE serif style of a Latin text face (2 to 10 have serifs).
    const int serifStyle = os2.U8(33);
    return os2.U8(32) == 2 && serifStyle >= 2 && serifStyle <= 10;
}

bool IsSymbolic(const FontFace& face, const SfntTable& os2) {
    if (os2.S16(30) >> 8 == kSymbolicClass) return true;
    // A face whose only Windows map is the symbol one.
    const SfntTable cmap = TableOf(face, Tag("cmap"));
    bool symbol = false;
    bool unicode = false;
    // Encoding records are 8 bytes each, starting at offset 4. Without a cmap table the count
    // reads 0, both results stay false and the face is nonsymbolic.
    for (size_t i = 0; i < cmap.U16(2); ++i) {
        const uint16_t platform = cmap.U16(4 + 8 * i);
        const uint16_t encoding = cmap.U16(6 + 8 * i);
        symbol = symbol || (platform == 3 && encoding == 0);
        unicode = unicode || platform == 0 || (platform == 3 && (encoding == 1 || encoding == 10));
    }
    return symbol && !unicode;
}

int Flags(const FontFace& face) {
    const SfntTable os2 = TableOf(face, Tag("OS/2"));
    const SfntTable post = TableOf(face, Tag("post"));
    const SfntTable head = TableOf(face, Tag("head"));
    // Exactly one of these two bits is set, as the PDF format requires.
    int flags = IsSymbolic(face, os2) ? kSymbolic : kNonsymbolic;
    if (post.U32(12) != 0) flags |= kFixedPitch;
    if (IsSerif(os2)) flags |= kSerif;
    if (os2.S16(30) >> 8 == kScriptClass || os2.U8(32) == 3) flags |= kScript;
    // Any one of three signs is enough: a nonzero italic angle in post, the italic bit of OS/2 or
    // the italic bit of head's macStyle.
    if (post.S32(4) != 0 || (os2.U16(62) & 1) != 0 || (head.U16(44) & 2) != 0) flags |= kItalic;
    return flags;
}

// Dominant stems grow with the weight: about 50 at the thinnest, 230 at the heaviest.
int StemV(const FontFace& face) {
    const SfntTable os2 = TableOf(face, Tag("OS/2"));
    int weight = os2.U16(4);
    // Without an OS/2 weight, head's bold bit decides between 700 and 400.
    if (weight == 0) weight = (TableOf(face, Tag("head")).U16(44) & 1) != 0 ? 700 : 400;
    // Weight 400 gives 10 + 220 * 350 / 900, rounded to 96; weight 700 gives 169.
    return static_cast<int>(std::lround(10 + 220 * (weight - 50) / 900.0));
}

// Divides by the units per em, so the caller must have checked that field first. With 2048 units
// per em, a descent of -512 becomes -250.
void ReadMetrics(const FontFace& face, const SfntTable& head, FontInfo& info) {
    const double scale = 1000.0 / head.U16(18);
    const auto scaled = [scale](int value) { return static_cast<int>(std::lround(value * scale)); };
    for (int i = 0; i < 4; ++i) info.bbox[i] = scaled(head.S16(36 + 2 * static_cast<size_t>(i)));
    const SfntTable hhea = TableOf(face, Tag("hhea"));
    const SfntTable os2 = TableOf(face, Tag("OS/2"));
    int ascent = hhea.S16(4);
    int descent = hhea.S16(6);
    // When hhea gives neither value, the typographic pair of OS/2 is used, or else the top and
    // bottom of head's bounding box. Has(68, 4) covers both OS/2 fields, so the two values come
    // from the same source.
    if (ascent == 0 && descent == 0) {
        ascent = os2.Has(68, 4) ? os2.S16(68) : head.S16(42);
        descent = os2.Has(68, 4) ? os2.S16(70) : head.S16(38);
    }
    info.ascent = scaled(ascent);
    info.descent = scaled(descent);
    // The cap height field exists from version 2 of OS/2 on; without a positive one the ascent
    // stands in.
    const bool hasCapHeight = os2.U16(0) >= 2 && os2.Has(88, 2) && os2.S16(88) > 0;
    info.capHeight = hasCapHeight ? scaled(os2.S16(88)) : info.ascent;
    // The angle is a signed 16.16 fixed-point number, rounded here to hundredths of a degree.
    info.italicAngle = std::round(TableOf(face, Tag("post")).S32(4) / 65536.0 * 100) / 100;
}

}  // namespace

std::string CleanPostScriptName(std::string_view name) {
    constexpr std::string_view kDelimiters = "()<>[]{}/%#";
    std::string clean;
    // Bytes from 0x80 up are dropped whether char is signed (below '!') or unsigned (above '~').
    // "My Font (Bold)" becomes "MyFontBold".
    for (const char c : name) {
        if (c < '!' || c > '~' || kDelimiters.find(c) != std::string_view::npos) continue;
        if (clean.size() < kMaxNameLength) clean += c;
    }
    return clean;
}

std::string NameTablePostScriptName(std::string_view nameTable) {
    const SfntTable names(nameTable);
    const size_t strings = names.U16(4);
    // Name records are 12 bytes each after a 6-byte header. The first one that leaves something
    // after cleaning wins, so an unusable record does not hide a later good one.
    for (size_t i = 0; i < names.U16(2); ++i) {
        const size_t record = 6 + 12 * i;
        if (names.U16(record + 6) != kNameId) continue;
        const uint16_t platform = names.U16(record);
        const uint16_t encoding = names.U16(record + 2);
        // A string's offset counts from the start of the string storage. A range past the table's
        // end comes back empty, and the record is then passed over.
        const std::string_view bytes =
            names.Bytes(strings + names.U16(record + 10), names.U16(record + 8));
        std::string name;
        if (platform == 1 && encoding == 0) name = CleanPostScriptName(bytes);
        if (platform == 3 && (encoding == 1 || encoding == 10))
            name = CleanPostScriptName(FromUtf16(bytes));
        if (!name.empty()) return name;
    }
    return {};
}

FontInfo ReadFontInfo(const FontFace& face) {
    FontInfo info;
    info.postScriptName = PostScriptName(face);
    info.outlines = OutlinesOf(face, info.postScriptName);
    const SfntTable head = TableOf(face, Tag("head"));
    const uint16_t unitsPerEm = head.U16(18);
    // Must come before ReadMetrics, which divides by this value. A table shorter than 54 bytes is
    // refused rather than read as zeros.
    if (!head.Has(0, 54) || unitsPerEm < 16 || unitsPerEm > 16384)
        throw std::runtime_error("The font " + info.postScriptName +
                                 " has no readable head table (units per em)");
    ReadMetrics(face, head, info);
    info.flags = Flags(face);
    info.stemV = StemV(face);
    return info;
}

}  // namespace pdf
