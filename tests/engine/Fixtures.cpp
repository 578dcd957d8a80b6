/*
 * Builds the data the engine tests share: field descriptors, a packet spelled out byte by byte,
 * and one entry whose picture is put together from little-endian numbers. Tests wrap text with
 * Bytes or Null to pass it as a field value, and turn values back with AsString to compare them.
 * Bytes only borrows its text, so the string must stay alive while the value is used.
 */
#include "Fixtures.h"

#include <cstring>

namespace enginetest {

using midas::FieldDesc;
using midas::FieldKind;

namespace {

FieldDesc Desc(const char* name, FieldKind kind, uint32_t size) {
    FieldDesc d{};
    std::strcpy(d.name, name);
    d.kind = kind;
    d.size = size;
    return d;
}

std::string Le32(uint32_t v) {
    std::string s;
    for (int i = 0; i < 4; ++i) s.push_back(static_cast<char>(v >> (8 * i)));
    return s;
}

}  // namespace

std::vector<FieldDesc> BuiltInFields() {
    return {Desc("Kluce", FieldKind::String, 40), Desc("Pokecy", FieldKind::FormattedMemo, 0),
            Desc("Obrazky", FieldKind::Graphic, 0)};
}

std::string BuiltInEmptyPacket() {
    const unsigned char bytes[] = {
        0x96, 0x19, 0xE0, 0xBD, 0x01, 0x00, 0x00, 0x00, 0x18, 0x00, 0x00, 0x00, 0x03, 0x00, 0x00,
        0x00, 0x00, 0x00, 0x03, 0x00, 0x00, 0x00, 0x82, 0x00,
        // Kluce
        0x05, 'K', 'l', 'u', 'c', 'e', 0x01, 0x00, 0x49, 0x00, 0x00, 0x00, 0x01, 0x00, 0x05, 'W',
        'I', 'D', 'T', 'H', 0x02, 0x00, 0x02, 0x00, 0x28, 0x00,
        // Pokecy
        0x06, 'P', 'o', 'k', 'e', 'c', 'y', 0x04, 0x00, 0x4B, 0x00, 0x00, 0x00, 0x01, 0x00, 0x07,
        'S', 'U', 'B', 'T', 'Y', 'P', 'E', 0x02, 0x00, 0x49, 0x00, 0x0A, 0x00, 'F', 'o', 'r', 'm',
        'a', 't', 't', 'e', 'd', 0x00,
        // Obrazky
        0x07, 'O', 'b', 'r', 'a', 'z', 'k', 'y', 0x04, 0x00, 0x4B, 0x00, 0x00, 0x00, 0x01, 0x00,
        0x07, 'S', 'U', 'B', 'T', 'Y', 'P', 'E', 0x02, 0x00, 0x49, 0x00, 0x09, 0x00, 'G', 'r', 'a',
        'p', 'h', 'i', 'c', 's', 0x00, 0x00, 0x00};
    static_assert(sizeof bytes == 130);
    return std::string(reinterpret_cast<const char*>(bytes), sizeof bytes);
}

SampleEntry Sample() {
    // In the key, b, e and d are written as \x62, \x65 and \x64 after another escape, because a
    // hex escape takes in every hex digit that follows it.
    SampleEntry e;
    // "Žluťoučký kůň úpěl ďábelské ódy" padded to 40 characters, in Windows-1250.
    e.key = "\x8Elu\x9Dou\xE8k\xFD k\xF9\xF2 \xFAp\xECl \xEF\xE1\x62\x65lsk\xE9 \xF3\x64y 12345678";
    e.rtf =
        "{\\rtf1\\ansi\\ansicpg1250\\deff0{\\fonttbl{\\f0\\fswiss Arial;}}\r\n"
        "\\pard\\plain\\f0\\fs20 Oby\\'e8ejn\\'fd, \\b tu\\'e8n\\'fd\\b0 a \\i kurz\\'edva\\i0 "
        ".\\par\r\n}\r\n";
    // 2x2 pixels, 24 bits: file header, info header, two rows of 8 bytes.
    std::string bmp = "BM" + Le32(14 + 40 + 16) + Le32(0) + Le32(54);
    // The explicit lengths keep the zero bytes, at which a plain literal would end.
    bmp += Le32(40) + Le32(2) + Le32(2) + std::string("\x01\x00\x18\x00", 4) + Le32(0) + Le32(16) +
           Le32(2835) + Le32(2835) + Le32(0) + Le32(0);
    // Rows run bottom up, each pixel as blue, green, red: red and white, then blue and green. Two
    // pixels take 6 bytes, padded to 8 because a row's length is a multiple of 4.
    bmp += std::string("\x00\x00\xFF\xFF\xFF\xFF\x00\x00", 8) +
           std::string("\xFF\x00\x00\x00\xFF\x00\x00\x00", 8);
    e.picture = std::string("\x01\x00\x00\x01", 4) + Le32(static_cast<uint32_t>(bmp.size())) + bmp;
    return e;
}

midas::FieldValue Bytes(std::string_view s) {
    // isNull stays false for an empty view, which keeps Bytes("") distinct from Null().
    return {reinterpret_cast<const uint8_t*>(s.data()), static_cast<uint32_t>(s.size()), false};
}

midas::FieldValue Null() {
    return {nullptr, 0, true};
}

// Null and empty both come back as "", so isNull has to be compared separately where the
// difference matters.
std::string AsString(const midas::FieldValue& v) {
    return v.isNull ? std::string() : std::string(reinterpret_cast<const char*>(v.data), v.size);
}

}  // namespace enginetest
