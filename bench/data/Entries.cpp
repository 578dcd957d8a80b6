/*
 * Builds repeatable collection entries from one seeded random stream. The constructor converts the
 * word list to Windows-1250 once, as given and capitalised; next() then draws a key, an RTF
 * description of about 1 KB and, at a fixed interval, a bitmap picture. The draws share one
 * stream, so adding, removing or reordering one shifts what follows it. Keys handed out by next()
 * are remembered so that it cannot repeat one.
 */
#include "Entries.h"

#include <unicode/uchar.h>
#include <unicode/unistr.h>

#include <cstdio>
#include <optional>
#include <stdexcept>

#include "Words.h"
#include "text/Cp1250.h"

namespace bench {

namespace {

// Writes the low byte first whatever the host's byte order: 0x0100 in two bytes gives 00 01.
// `bytes` may be at most 4, the width of the value.
void putLe(std::string& out, uint32_t value, int bytes) {
    for (int i = 0; i < bytes; ++i) out.push_back(static_cast<char>((value >> (8 * i)) & 0xFF));
}

std::string toCp1250(std::string_view utf8) {
    std::optional<std::string> bytes = text::cp1250::FromUtf8(utf8);
    if (!bytes) throw std::runtime_error("not Windows-1250 text: " + std::string(utf8));
    return *bytes;
}

std::string capitalised(std::string_view utf8) {
    icu::UnicodeString text =
        icu::UnicodeString::fromUTF8(icu::StringPiece(utf8.data(), utf8.size()));
    // Works on code points, as an accented first letter takes two bytes in UTF-8 and changing a
    // single byte would break it.
    UChar32 first = text.char32At(0);
    text.replace(0, U16_LENGTH(first), static_cast<UChar32>(u_toupper(first)));
    std::string out;
    text.toUTF8String(out);
    return out;
}

// RTF writes bytes above 127 as hex escapes; the code page in the header says what they mean.
void appendRtfText(std::string& out, const std::string& cp1250) {
    // The byte must be unsigned: as a negative char, an accented letter would pass the test below
    // and go out raw. Backslash and braces are escaped too because RTF reads them as markup; {
    // becomes \'7b.
    for (unsigned char c : cp1250) {
        if (c < 0x80 && c != '\\' && c != '{' && c != '}') {
            out.push_back(static_cast<char>(c));
        } else {
            char escape[5];
            std::snprintf(escape, sizeof escape, "\\'%02x", c);
            out += escape;
        }
    }
}

constexpr size_t kRtfSize = 1024;

}  // namespace

EntryGenerator::EntryGenerator(uint64_t seed) : random_(seed) {
    for (std::string_view word : czechWords()) {
        lower_.push_back(toCp1250(word));
        capital_.push_back(toCp1250(capitalised(word)));
    }
}

Entry EntryGenerator::next() {
    Entry entry;
    entry.key = makeKey();
    entry.rtf = makeRtf();
    // index_ starts at 0, so entries 0, 20, 40 and so on get a picture.
    if (index_ % kPictureEvery == 0) entry.picture = makePicture();
    ++index_;
    return entry;
}

std::string EntryGenerator::makeKey() {
    for (;;) {
        const uint32_t wordCount = 1 + below(4);
        std::string key;
        for (uint32_t i = 0; i < wordCount; ++i) {
            if (i > 0) key.push_back(' ');
            const uint32_t w = below(static_cast<uint32_t>(lower_.size()));
            key += (i == 0 && below(3) == 0) ? capital_[w] : lower_[w];
        }
        if (key.size() < kMinKeyLength || key.size() > kMaxKeyLength) continue;
        if (usedKeys_.insert(key).second) return key;
    }
}

std::string EntryGenerator::freshKey(uint64_t serial) {
    // This draw advances the shared stream, so a call between two next() calls changes the entries
    // that follow.
    std::string key = capital_[below(static_cast<uint32_t>(capital_.size()))];
    key += ' ';
    key += std::to_string(serial);
    if (key.size() > kMaxKeyLength) key.resize(kMaxKeyLength);
    return key;
}

std::string EntryGenerator::makeRtf() {
    std::string rtf =
        "{\\rtf1\\ansi\\ansicpg1250\\deff0\\deflang1029{\\fonttbl{\\f0\\fswiss\\fcharset238 "
        "Arial;}{\\f1\\froman\\fcharset238 Times New Roman;}}\r\n"
        "{\\colortbl ;\\red192\\green0\\blue0;\\red0\\green0\\blue128;}\r\n"
        "\\viewkind4\\uc1\\pard\\lang1029\\f0\\fs20 ";
    // Leave room for the closing paragraph and brace.
    while (rtf.size() < kRtfSize - 60) {
        const uint32_t style = below(12);
        const std::string& word = lower_[below(static_cast<uint32_t>(lower_.size()))];
        if (style <= 2) {
            static constexpr const char* kFormats[] = {"{\\b ", "{\\i ", "{\\cf1 "};
            rtf += kFormats[style];
            appendRtfText(rtf, word);
            rtf += "} ";
        } else if (style == 3) {
            appendRtfText(rtf, word);
            rtf += ".\\par\r\n";
        } else {
            appendRtfText(rtf, word);
            rtf += ' ';
        }
    }
    const std::string closing = "\\f1\\fs24 Konec.\\f0\\fs20\\par\r\n}\r\n";
    // The closing takes 32 bytes, so a text of 970 gets 22 blanks and ends at 1024. A long last
    // word can pass 992; the test then keeps the unsigned subtraction from wrapping, and the entry
    // stays a little longer.
    if (rtf.size() + closing.size() < kRtfSize)
        rtf.append(kRtfSize - rtf.size() - closing.size(), ' ');
    rtf += closing;
    return rtf;
}

std::string EntryGenerator::makePicture() {
    return withPictureHeader(makeBitmapFile(static_cast<uint32_t>(random_())));
}

std::string makeBitmapFile(uint32_t pattern) {
    constexpr uint32_t width = 96, height = 70, bitsPerPixel = 24;
    // The format pads rows to a multiple of four bytes: 96 pixels give 288 with no padding, 95
    // would give 285, rounded up to 288. The whole file is 54 + 288 * 70 = 20214 bytes.
    constexpr uint32_t rowBytes = (width * 3 + 3) / 4 * 4;
    constexpr uint32_t pixelBytes = rowBytes * height;
    constexpr uint32_t headersBytes = 14 + 40;
    std::string file;
    file.reserve(headersBytes + pixelBytes);
    file += "BM";
    putLe(file, headersBytes + pixelBytes, 4);
    putLe(file, 0, 4);  // reserved
    putLe(file, headersBytes, 4);
    putLe(file, 40, 4);  // information header size
    putLe(file, width, 4);
    putLe(file, height, 4);
    putLe(file, 1, 2);  // planes
    putLe(file, bitsPerPixel, 2);
    putLe(file, 0, 4);  // no compression
    putLe(file, pixelBytes, 4);
    putLe(file, 2835, 4);  // 72 dots per inch
    putLe(file, 2835, 4);
    putLe(file, 0, 4);
    putLe(file, 0, 4);
    for (uint32_t y = 0; y < height; ++y) {
        for (uint32_t x = 0; x < width; ++x) {
            // Bitmap pixels are stored blue, green, red. Only the low 24 bits of `pattern` reach
            // them, eight for each colour.
            file.push_back(static_cast<char>((x * 2 + pattern) & 0xFF));
            file.push_back(static_cast<char>((y * 3 + (pattern >> 8)) & 0xFF));
            file.push_back(static_cast<char>(((x ^ y) + (pattern >> 16)) & 0xFF));
        }
        file.append(rowBytes - width * 3, '\0');
    }
    return file;
}

std::string withPictureHeader(const std::string& bitmapFile) {
    std::string value;
    value.reserve(8 + bitmapFile.size());
    putLe(value, 1, 2);
    putLe(value, 0x0100, 2);
    putLe(value, static_cast<uint32_t>(bitmapFile.size()), 4);
    value += bitmapFile;
    return value;
}

std::vector<Entry> generateEntries(size_t count, uint64_t seed) {
    EntryGenerator generator(seed);
    std::vector<Entry> entries;
    entries.reserve(count);
    // With the same seed, a smaller count gives exactly the first entries of a larger one.
    for (size_t i = 0; i < count; ++i) entries.push_back(generator.next());
    return entries;
}

}  // namespace bench
