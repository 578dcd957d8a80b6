/*
 * Turns ICU converters into lookup tables, so that decoding text needs neither ICU nor a lock.
 * Find opens a converter on the first request for a number, the constructor tries the high bytes
 * and the pairs under each lead byte on it, and the converter is then closed. What remains is a
 * page that nothing changes, which Decode and both ToUnicode read.
 */
#include "richtext/CodePage.h"

#include <unicode/ucnv.h>

#include <map>
#include <mutex>
#include <optional>
#include <string>

namespace richtext {
namespace {

using Converter = std::unique_ptr<UConverter, void (*)(UConverter*)>;

// ICU's name for a code page number; the Windows name serves most of them.
std::string IcuName(int number) {
    switch (number) {
        case 437:
        case 850:
        case 852:
        case 866:
            return "ibm-" + std::to_string(number);
        case 10000:
            return "macintosh";
        case 10006:
            return "x-mac-greek";
        case 10007:
            return "x-mac-cyrillic";
        case 10029:
            return "x-mac-centraleurroman";
        case 10081:
            return "x-mac-turkish";
        default:
            return "windows-" + std::to_string(number);
    }
}

// A converter that stops at bytes it cannot map, or none when ICU cannot read the page in one or
// two bytes a character.
Converter OpenConverter(int number) {
    Converter none(nullptr, ucnv_close);
    if (number <= 0) return none;
    UErrorCode status = U_ZERO_ERROR;
    Converter conv(ucnv_open(IcuName(number).c_str(), &status), ucnv_close);
    if (U_FAILURE(status) || !conv) return none;
    // The tables hold single bytes and pairs only, so a page with longer characters, or with none
    // of one byte, is refused.
    if (ucnv_getMaxCharSize(conv.get()) > 2 || ucnv_getMinCharSize(conv.get()) != 1) return none;
    // ICU would by default put a substitute for a byte it cannot map; stopping makes it an error,
    // which DecodeOne reports as no character.
    ucnv_setToUCallBack(conv.get(), UCNV_TO_U_CALLBACK_STOP, nullptr, nullptr, nullptr, &status);
    if (U_FAILURE(status)) return none;
    return conv;
}

// The one character that `bytes` stand for, all of them consumed; nothing otherwise. `truncated`
// tells that the bytes are the start of a longer character.
std::optional<char16_t> DecodeOne(UConverter* conv, std::string_view bytes, bool* truncated) {
    // The converter is shared by all the probes, and a lead byte left over from the last one would
    // join this one's bytes.
    ucnv_reset(conv);
    UChar out[4];
    UChar* target = out;
    const char* source = bytes.data();
    UErrorCode status = U_ZERO_ERROR;
    // The flush argument is true: the input ends here, so a lone lead byte is reported as
    // truncated instead of being held for more.
    ucnv_toUnicode(conv, &target, out + 4, &source, bytes.data() + bytes.size(), nullptr, true,
                   &status);
    if (truncated) *truncated = status == U_TRUNCATED_CHAR_FOUND;
    // `out` has room for more than one unit so that a longer result, such as a surrogate pair, is
    // seen and refused: a table entry holds one char16_t.
    if (U_FAILURE(status) || target - out != 1 || source != bytes.data() + bytes.size())
        return std::nullopt;
    if (out[0] == 0xFFFD || out[0] == 0x1A) return std::nullopt;  // substitutes, not characters
    return out[0];
}

}  // namespace

CodePage::CodePage(int number, void* converter) : number_(number) {
    auto* conv = static_cast<UConverter*>(converter);
    for (int b = 0; b < 0x80; ++b) table_[b] = static_cast<char16_t>(b);
    bool doubleByte = false;
    for (int b = 0x80; b < 0x100; ++b) {
        const char byte = static_cast<char>(b);
        bool truncated = false;
        const std::optional<char16_t> ch = DecodeOne(conv, std::string_view(&byte, 1), &truncated);
        lead_[b] = !ch && truncated;
        doubleByte = doubleByte || lead_[b];
        // An undefined byte keeps its number, so 0x81 would give U+0081, while a lead byte gets
        // U+FFFD.
        table_[b] = ch ? *ch : lead_[b] ? u'\uFFFD' : static_cast<char16_t>(b);
    }
    if (!doubleByte) return;
    pairs_ = std::make_unique<char16_t[]>(128 * 256);
    for (int lead = 0x80; lead < 0x100; ++lead) {
        if (!lead_[lead]) continue;
        for (int trail = 0; trail < 0x100; ++trail) {
            const char pair[2] = {static_cast<char>(lead), static_cast<char>(trail)};
            // Lead 0x81 with trail 0x40 is kept at 1 * 256 + 64 = 320. A 0 marks a pair without a
            // character, as do the zeroed rows of bytes that are not lead bytes.
            pairs_[(lead - 0x80) * 256 + trail] =
                DecodeOne(conv, std::string_view(pair, 2), nullptr).value_or(0);
        }
    }
}

char16_t CodePage::ToUnicode(std::uint8_t lead, std::uint8_t trail) const {
    // Only bytes from 0x80 up are ever marked as lead bytes, so this test also keeps the row index
    // from going below zero.
    if (!pairs_ || !lead_[lead]) return 0;
    return pairs_[(lead - 0x80) * 256 + trail];
}

const CodePage* CodePage::Find(int number) {
    if (number <= 0) return nullptr;
    static std::mutex mutex;
    static std::map<int, std::unique_ptr<CodePage>> pages;
    // Held while a page is built too, so that two threads asking for the same new page build it
    // once.
    const std::lock_guard lock(mutex);
    const auto it = pages.find(number);
    if (it != pages.end()) return it->second.get();
    const Converter conv = OpenConverter(number);
    // The entry is made even when there is no converter: its null pointer records the failure, and
    // ICU is not asked for that number again.
    auto& page = pages[number];
    if (conv) page = std::make_unique<CodePage>(number, conv.get());
    return page.get();
}

const CodePage& CodePage::Get(int number) {
    if (const CodePage* page = Find(number)) return *page;
    static const CodePage* const fallback = Find(1250);
    return *fallback;
}

void CodePage::Decode(std::string_view bytes, std::u16string& out) const {
    out.reserve(out.size() + bytes.size());
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        const auto b = static_cast<std::uint8_t>(bytes[i]);
        // A lead byte that ends the input has no trail byte to read and falls through to its
        // single-byte entry.
        if (lead_[b] && i + 1 < bytes.size()) {
            if (const char16_t ch = ToUnicode(b, static_cast<std::uint8_t>(bytes[i + 1]))) {
                out.push_back(ch);
                ++i;
                continue;
            }
        }
        out.push_back(table_[b]);
    }
}

int CodePageOfCharset(int charset) {
    switch (charset) {
        case 0:
            return 1252;  // ANSI
        case 77:
            return 10000;  // Mac Roman
        case 85:
            return 10006;  // Mac Greek
        case 86:
            return 10081;  // Mac Turkish
        case 88:
            return 10029;  // Mac Central European
        case 89:
            return 10007;  // Mac Cyrillic
        case 128:
            return 932;  // Shift-JIS
        case 129:
            return 949;  // Hangul
        case 134:
            return 936;  // GB2312
        case 136:
            return 950;  // Big5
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
        case 254:
        case 255:
            return 437;  // PC, OEM
        default:
            // Charsets 1 and 2 end here as well. Find has no page 0, and Get would turn it into
            // Windows-1250, so a caller wanting the document's own page tests for 0 first.
            return 0;
    }
}

}  // namespace richtext
