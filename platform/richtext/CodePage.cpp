#include "richtext/CodePage.h"

#include <unicode/ucnv.h>

#include <algorithm>
#include <array>
#include <memory>
#include <string>

namespace richtext {
namespace {

// Windows-1250, bytes 0x80 to 0xFF. Undefined bytes stand for themselves.
constexpr char16_t kWindows1250High[128] = {
    0x20AC, 0x0081, 0x201A, 0x0083, 0x201E, 0x2026, 0x2020, 0x2021,  // 80
    0x0088, 0x2030, 0x0160, 0x2039, 0x015A, 0x0164, 0x017D, 0x0179,  // 88
    0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,  // 90
    0x0098, 0x2122, 0x0161, 0x203A, 0x015B, 0x0165, 0x017E, 0x017A,  // 98
    0x00A0, 0x02C7, 0x02D8, 0x0141, 0x00A4, 0x0104, 0x00A6, 0x00A7,  // A0
    0x00A8, 0x00A9, 0x015E, 0x00AB, 0x00AC, 0x00AD, 0x00AE, 0x017B,  // A8
    0x00B0, 0x00B1, 0x02DB, 0x0142, 0x00B4, 0x00B5, 0x00B6, 0x00B7,  // B0
    0x00B8, 0x0105, 0x015F, 0x00BB, 0x013D, 0x02DD, 0x013E, 0x017C,  // B8
    0x0154, 0x00C1, 0x00C2, 0x0102, 0x00C4, 0x0139, 0x0106, 0x00C7,  // C0
    0x010C, 0x00C9, 0x0118, 0x00CB, 0x011A, 0x00CD, 0x00CE, 0x010E,  // C8
    0x0110, 0x0143, 0x0147, 0x00D3, 0x00D4, 0x0150, 0x00D6, 0x00D7,  // D0
    0x0158, 0x016E, 0x00DA, 0x0170, 0x00DC, 0x00DD, 0x0162, 0x00DF,  // D8
    0x0155, 0x00E1, 0x00E2, 0x0103, 0x00E4, 0x013A, 0x0107, 0x00E7,  // E0
    0x010D, 0x00E9, 0x0119, 0x00EB, 0x011B, 0x00ED, 0x00EE, 0x010F,  // E8
    0x0111, 0x0144, 0x0148, 0x00F3, 0x00F4, 0x0151, 0x00F6, 0x00F7,  // F0
    0x0159, 0x016F, 0x00FA, 0x0171, 0x00FC, 0x00FD, 0x0163, 0x02D9,  // F8
};

constexpr int kSupported[] = {874, 1250, 1251, 1252, 1253, 1254, 1255, 1256, 1257, 1258};

// High half of a code page through ICU; bytes ICU cannot map stand for themselves.
void FillFromIcu(int number, char16_t* table) {
    for (int b = 0x80; b < 0x100; ++b) table[b] = static_cast<char16_t>(b);
    UErrorCode status = U_ZERO_ERROR;
    const std::string name = "windows-" + std::to_string(number);
    std::unique_ptr<UConverter, void (*)(UConverter*)> conv(ucnv_open(name.c_str(), &status),
                                                            ucnv_close);
    if (U_FAILURE(status) || !conv) return;
    for (int b = 0x80; b < 0x100; ++b) {
        const char in = static_cast<char>(b);
        UChar out[4];
        status = U_ZERO_ERROR;
        ucnv_reset(conv.get());
        const int32_t n = ucnv_toUChars(conv.get(), out, 4, &in, 1, &status);
        if (U_SUCCESS(status) && n == 1 && out[0] != 0xFFFD && out[0] != 0x1A) table[b] = out[0];
    }
}

struct Encoder1250 {
    std::array<std::pair<char16_t, std::uint8_t>, 128> pairs;
    Encoder1250() {
        for (int i = 0; i < 128; ++i)
            pairs[i] = {kWindows1250High[i], static_cast<std::uint8_t>(0x80 + i)};
        std::sort(pairs.begin(), pairs.end());
    }
};

}  // namespace

CodePage::CodePage(int number) : number_(number) {
    for (int b = 0; b < 0x80; ++b) table_[b] = static_cast<char16_t>(b);
    if (number == 1250)
        std::copy(std::begin(kWindows1250High), std::end(kWindows1250High), table_ + 0x80);
    else
        FillFromIcu(number, table_);
}

const CodePage& CodePage::Get(int number) {
    static const CodePage pages[] = {CodePage(874),  CodePage(1250), CodePage(1251), CodePage(1252),
                                     CodePage(1253), CodePage(1254), CodePage(1255), CodePage(1256),
                                     CodePage(1257), CodePage(1258)};
    for (std::size_t i = 0; i < std::size(kSupported); ++i)
        if (kSupported[i] == number) return pages[i];
    return pages[1];
}

void CodePage::Decode(std::string_view bytes, std::u16string& out) const {
    out.reserve(out.size() + bytes.size());
    for (unsigned char b : bytes) out.push_back(table_[b]);
}

int EncodeWindows1250(char16_t ch) {
    if (ch < 0x80) return ch;
    static const Encoder1250 encoder;
    auto it = std::lower_bound(encoder.pairs.begin(), encoder.pairs.end(),
                               std::pair<char16_t, std::uint8_t>{ch, 0});
    if (it != encoder.pairs.end() && it->first == ch) return it->second;
    return -1;
}

int CodePageOfCharset(int charset) {
    switch (charset) {
        case 0:
            return 1252;  // ANSI
        case 161:
            return 1253;  // Greek
        case 162:
            return 1254;  // Turkish
        case 163:
            return 1258;  // Vietnamese
        case 177:
            return 1255;  // Hebrew
        case 178:
            return 1256;  // Arabic
        case 186:
            return 1257;  // Baltic
        case 204:
            return 1251;  // Cyrillic
        case 222:
            return 874;  // Thai
        case 238:
            return 1250;  // Eastern European
        default:
            return 0;
    }
}

}  // namespace richtext
