#include "richtext/CodePage.h"

#include <unicode/ucnv.h>

#include <algorithm>
#include <memory>
#include <optional>
#include <string>

#include "db/Cp1250.h"

namespace richtext {
namespace {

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

}  // namespace

CodePage::CodePage(int number) : number_(number) {
    for (int b = 0; b < 0x80; ++b) table_[b] = static_cast<char16_t>(b);
    if (number == 1250) {
        for (int b = 0x80; b < 0x100; ++b)
            table_[b] = static_cast<char16_t>(db::cp1250::ToUnicode(static_cast<unsigned char>(b)));
    } else {
        FillFromIcu(number, table_);
    }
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
    const std::optional<unsigned char> byte = db::cp1250::FromUnicode(ch);
    return byte ? *byte : -1;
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
