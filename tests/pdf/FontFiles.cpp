/*
 * Supplies font tests with faces, glyph lists, one-page PDFs and the output of command-line tools.
 * ReadFace cuts a font file into tables and Glyphs takes numbers and widths from HarfBuzz;
 * OnePagePdf hands such data to pdf::WriteFont, and Run starts the tools that read the result. An
 * unreadable file or a missing glyph marks the running test as failed but does not stop it.
 */
#include "FontFiles.h"

#include <gtest/gtest.h>
#include <hb.h>
#include <sys/wait.h>

#include <cstdio>
#include <fstream>
#include <sstream>

#include "pdf/ObjectFile.h"

namespace pdftest {

namespace {

uint32_t U32(const std::string& bytes, size_t at) {
    uint32_t value = 0;
    // Font files are big-endian, so the first byte ends up highest. at() throws when a file is too
    // short.
    for (size_t i = 0; i < 4; ++i) value = value << 8 | static_cast<uint8_t>(bytes.at(at + i));
    return value;
}

struct HbFont {
    explicit HbFont(const std::string& bytes) {
        // HarfBuzz copies the bytes here, so the string may be a temporary. The face keeps its own
        // reference to the blob, as the font does to the face, so the blob can be released at
        // once.
        hb_blob_t* blob = hb_blob_create(bytes.data(), static_cast<unsigned>(bytes.size()),
                                         HB_MEMORY_MODE_DUPLICATE, nullptr, nullptr);
        face = hb_face_create(blob, 0);
        hb_blob_destroy(blob);
        font = hb_font_create(face);
    }
    ~HbFont() {
        hb_font_destroy(font);
        hb_face_destroy(face);
    }
    hb_face_t* face;
    hb_font_t* font;
};

std::string Hex(uint16_t glyph) {
    char text[8];
    std::snprintf(text, sizeof text, "%04X", glyph);
    return text;
}

std::string Content(const std::vector<pdf::GlyphUse>& glyphs) {
    std::string codes;
    for (const pdf::GlyphUse& glyph : glyphs) codes += Hex(glyph.glyph);
    return "BT /F1 " + std::to_string(kTextSize) + " Tf " + std::to_string(kTextLeft) +
           " 760 Td <" + codes + "> Tj ET";
}

}  // namespace

std::string ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    EXPECT_TRUE(in) << "cannot read " << path;
    std::ostringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

pdf::FontFace ReadFace(const std::string& path) {
    const std::string file = ReadFile(path);
    pdf::FontFace face;
    // The table count is the 16-bit field at offset 4; the shift drops the two bytes read after
    // it.
    const uint32_t count = U32(file, 4) >> 16;
    for (uint32_t i = 0; i < count; ++i) {
        // The directory follows a 12-byte header, with 16 bytes for each table: tag, checksum,
        // offset, length. Record 2 starts at 12 + 32 = 44.
        const size_t record = 12 + 16 * static_cast<size_t>(i);
        face.tables[U32(file, record)] = file.substr(U32(file, record + 8), U32(file, record + 12));
    }
    return face;
}

std::vector<pdf::GlyphUse> Glyphs(const std::string& path, const std::u32string& text) {
    const HbFont font(ReadFile(path));
    // Brings font units to thousandths of the em: with 2048 units, an advance of 1139 becomes
    // about 556.15.
    const double scale = 1000.0 / hb_face_get_upem(font.face);
    std::vector<pdf::GlyphUse> glyphs;
    for (const char32_t c : text) {
        hb_codepoint_t glyph = 0;
        EXPECT_TRUE(hb_font_get_nominal_glyph(font.font, c, &glyph))
            << path << " has no glyph for U+" << std::hex << static_cast<unsigned>(c);
        const double width = hb_font_get_glyph_h_advance(font.font, glyph) * scale;
        glyphs.push_back({static_cast<uint16_t>(glyph), width, std::u32string(1, c)});
    }
    return glyphs;
}

unsigned GlyphCount(const std::string& fontFile) {
    return hb_face_get_glyph_count(HbFont(fontFile).face);
}

Extents GlyphExtents(const std::string& fontFile, uint16_t glyph) {
    const HbFont font(fontFile);
    hb_glyph_extents_t extents{};
    if (!hb_font_get_glyph_extents(font.font, glyph, &extents)) return {};
    return {extents.width, extents.height};
}

std::string OnePagePdf(const std::string& path, const pdf::FontFace& face,
                       const std::vector<pdf::GlyphUse>& glyphs) {
    std::string bytes;
    pdf::ObjectFile file([&bytes](std::string_view more) { bytes += more; });
    // Numbers are reserved before any object is written because the objects refer to each other in
    // both directions, as the page and its parent do.
    const int catalog = file.Reserve();
    const int pages = file.Reserve();
    const int page = file.Reserve();
    const int content = file.Reserve();
    const int font = file.Reserve();
    const int info = file.Reserve();
    pdf::WriteFont(file, font, face, glyphs, "ABCDEF");
    const auto ref = [](int number) { return std::to_string(number) + " 0 R"; };
    file.Write(catalog, "<< /Type /Catalog /Pages " + ref(pages) + " >>");
    file.Write(pages, "<< /Type /Pages /Kids [" + ref(page) + "] /Count 1 >>");
    file.Write(page, "<< /Type /Page /Parent " + ref(pages) +
                         " /MediaBox [0 0 595 842] /Resources << /Font << /F1 " + ref(font) +
                         " >> >> /Contents " + ref(content) + " >>");
    file.WriteCompressed(content, "", Content(glyphs));
    file.Write(info, "<< /Producer (pdf_tests) >>");
    file.Finish(catalog, info);
    // The temporary stream closes at the end of this statement, so the file is complete before a
    // tool opens it.
    std::ofstream(path, std::ios::binary) << bytes;
    return bytes;
}

ToolRun Run(const std::string& command) {
    ToolRun run;
    FILE* pipe = popen((command + " 2>&1").c_str(), "r");
    if (pipe == nullptr) return run;
    char buffer[4096];
    size_t read = 0;
    while ((read = std::fread(buffer, 1, sizeof buffer, pipe)) > 0) run.output.append(buffer, read);
    const int status = pclose(pipe);
    // A command ended by a signal has no exit code and is reported as -1.
    run.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return run;
}

}  // namespace pdftest
