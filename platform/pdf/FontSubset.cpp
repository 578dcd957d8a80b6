/*
 * Cuts a face down for embedding and asks it about its characters, all through HarfBuzz. Each
 * public function first has FaceOfTables assemble the separate tables into one font, then works on
 * that temporary face. SubsetFont checks the glyph numbers, subsets, and checks the result before
 * copying it out. HarfBuzz objects are held by unique pointers, so a throw at any step releases
 * them.
 */
#include "pdf/FontSubset.h"

#include <hb-subset.h>
#include <hb.h>

#include <memory>
#include <stdexcept>

#include "pdf/SfntTable.h"

namespace pdf {

namespace {

// HarfBuzz objects are reference counted: these deleters give up one reference, and the object
// goes with its last one.
struct FaceRelease {
    void operator()(hb_face_t* face) const { hb_face_destroy(face); }
};
struct BlobRelease {
    void operator()(hb_blob_t* blob) const { hb_blob_destroy(blob); }
};
struct InputRelease {
    void operator()(hb_subset_input_t* input) const { hb_subset_input_destroy(input); }
};
using Face = std::unique_ptr<hb_face_t, FaceRelease>;
using Blob = std::unique_ptr<hb_blob_t, BlobRelease>;
using Input = std::unique_ptr<hb_subset_input_t, InputRelease>;

// What a PDF reader never looks at: text layout, and the colour and bitmap glyphs it cannot draw.
constexpr uint32_t kUnusedTables[] = {
    Tag("GSUB"), Tag("GPOS"), Tag("GDEF"), Tag("BASE"), Tag("JSTF"), Tag("MATH"), Tag("kern"),
    Tag("DSIG"), Tag("COLR"), Tag("CPAL"), Tag("SVG "), Tag("sbix"), Tag("CBDT"), Tag("CBLC"),
    Tag("EBDT"), Tag("EBLC"), Tag("EBSC"), Tag("LTSH"), Tag("VDMX"), Tag("hdmx"), Tag("PCLT"),
};

// Shared by the failures of SubsetFont and SubsetInput, so that each message names the font.
[[noreturn]] void Fail(const std::string& name, const std::string& why) {
    throw std::runtime_error("The font " + name + " cannot be embedded in a PDF: " + why);
}

// The face's tables put together as one font file, which HarfBuzz reads like any other.
Face FaceOfTables(const FontFace& face) {
    Face builder(hb_face_builder_create());
    for (const auto& [tag, bytes] : face.tables) {
        // The blob borrows the face's bytes without copying them and has no destroy callback, so
        // the bytes must stay in place while the builder uses them. The builder takes its own
        // reference to the blob, which lets this one go at the end of each pass.
        const Blob table(hb_blob_create(bytes.data(), static_cast<unsigned>(bytes.size()),
                                        HB_MEMORY_MODE_READONLY, nullptr, nullptr));
        hb_face_builder_add_table(builder.get(), tag, table.get());
    }
    const Blob file(hb_face_reference_blob(builder.get()));
    // The new face keeps its own reference to the file's blob, so it stays valid after `file` and
    // `builder` are released.
    return Face(hb_face_create(file.get(), 0));
}

Input SubsetInput(const std::vector<uint16_t>& glyphs, const std::string& name) {
    Input input(hb_subset_input_create_or_fail());
    if (!input) Fail(name, "out of memory");
    // The set belongs to the input and must not be destroyed here; the same holds for `dropped`
    // below.
    hb_set_t* kept = hb_subset_input_glyph_set(input.get());
    hb_set_add(kept, 0);
    // Only the glyphs drawn need to be listed: HarfBuzz adds the components that composite glyphs
    // are made of.
    for (const uint16_t glyph : glyphs) hb_set_add(kept, glyph);
    hb_set_t* dropped = hb_subset_input_set(input.get(), HB_SUBSET_SETS_DROP_TABLE_TAG);
    // Adds to the tables HarfBuzz drops by default instead of replacing that set.
    for (const uint32_t tag : kUnusedTables) hb_set_add(dropped, tag);
    // The page contents draw by the original glyph numbers; a reader shows glyph 0's box for a
    // code the font lacks.
    hb_subset_input_set_flags(input.get(),
                              HB_SUBSET_FLAGS_RETAIN_GIDS | HB_SUBSET_FLAGS_NOTDEF_OUTLINE);
    return input;
}

}  // namespace

std::string SubsetFont(const FontFace& face, const std::vector<uint16_t>& glyphs,
                       const std::string& name, uint32_t outlines) {
    const Face source = FaceOfTables(face);
    const unsigned count = hb_face_get_glyph_count(source.get());
    if (count == 0) Fail(name, "it has no glyphs (maxp)");
    // Checked before subsetting so that the error can name the glyph. With 500 glyphs the valid
    // numbers are 0 to 499.
    for (const uint16_t glyph : glyphs)
        if (glyph >= count)
            Fail(name, "glyph " + std::to_string(glyph) + " is not among its " +
                           std::to_string(count) + " glyphs");
    const Input input = SubsetInput(glyphs, name);
    const Face subset(hb_subset_or_fail(source.get(), input.get()));
    if (!subset) Fail(name, "HarfBuzz cannot subset it");
    // Outlines that HarfBuzz cannot read are left out of the subset rather than failing it.
    const Blob outlineTable(hb_face_reference_table(subset.get(), outlines));
    if (hb_blob_get_length(outlineTable.get()) == 0)
        Fail(name, "HarfBuzz cannot read its outlines");
    const Blob file(hb_face_reference_blob(subset.get()));
    unsigned length = 0;
    const char* data = hb_blob_get_data(file.get(), &length);
    if (data == nullptr || length == 0) Fail(name, "HarfBuzz made an empty subset of it");
    // The data belongs to `file`, which is released on return, so the bytes are copied. The
    // explicit length matters because font data contains zero bytes.
    return std::string(data, length);
}

// Yields {0, 0} when the character has no glyph, its number does not fit 16 bits or its extents
// cannot be read.
std::pair<uint16_t, double> OutlineOf(const FontFace& face, char32_t character) {
    const Face source = FaceOfTables(face);
    const std::unique_ptr<hb_font_t, void (*)(hb_font_t*)> font(hb_font_create(source.get()),
                                                                hb_font_destroy);
    const double unitsPerEm = hb_face_get_upem(source.get());
    hb_codepoint_t glyph = 0;
    hb_glyph_extents_t extents{};
    if (unitsPerEm <= 0 || !hb_font_get_nominal_glyph(font.get(), character, &glyph) ||
        glyph > UINT16_MAX || !hb_font_get_glyph_extents(font.get(), glyph, &extents))
        return {0, 0};
    // HarfBuzz measures a glyph's height downwards from its top, so it is negative for an ordinary
    // outline. A new font is scaled to the units per em: -1434 at 2048 units gives about 0.70 em.
    return {static_cast<uint16_t>(glyph), -extents.height / unitsPerEm};
}

std::map<uint16_t, char32_t> CharactersOf(const FontFace& face,
                                          const std::vector<uint16_t>& glyphs) {
    std::map<uint16_t, char32_t> characters;
    // 0 marks a glyph with no character yet. Entries still at 0 are erased at the end, so the
    // result may hold fewer glyphs than were asked for.
    for (const uint16_t glyph : glyphs) characters.emplace(glyph, 0);
    if (glyphs.empty()) return characters;
    const Face source = FaceOfTables(face);
    const std::unique_ptr<hb_font_t, void (*)(hb_font_t*)> font(hb_font_create(source.get()),
                                                                hb_font_destroy);
    const std::unique_ptr<hb_set_t, void (*)(hb_set_t*)> codes(hb_set_create(), hb_set_destroy);
    hb_face_collect_unicodes(source.get(), codes.get());
    // HB_SET_VALUE_INVALID makes hb_set_next start at the first member, and the codes then come in
    // ascending order.
    for (hb_codepoint_t code = HB_SET_VALUE_INVALID; hb_set_next(codes.get(), &code);) {
        hb_codepoint_t glyph = 0;
        if (!hb_font_get_nominal_glyph(font.get(), code, &glyph) || glyph > UINT16_MAX) continue;
        const auto wanted = characters.find(static_cast<uint16_t>(glyph));
        // Keeping the first match therefore keeps the lowest code: a glyph shared by U+0020 and
        // U+00A0 is reported as U+0020.
        if (wanted != characters.end() && wanted->second == 0) wanted->second = code;
    }
    std::erase_if(characters, [](const auto& entry) { return entry.second == 0; });
    return characters;
}

}  // namespace pdf
