// Single-byte Windows code pages for the RTF layer.
//
// Stored descriptions are Windows-1250 text. The five byte values that Windows-1250 leaves
// undefined (0x81, 0x83, 0x88, 0x90, 0x98) map to the Unicode characters of the same number and
// back, so every byte string survives a round trip; Windows-1250 itself comes from the project's
// one converter (db/Cp1250.h). Other single-byte Windows code pages (1251 to 1258, 874) decode
// through ICU, with the same rule for their undefined bytes.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace richtext {

class CodePage {
  public:
    // The code page `number`, or Windows-1250 when it is not a single-byte Windows code page.
    static const CodePage& Get(int number);
    static const CodePage& Windows1250() { return Get(1250); }

    int number() const { return number_; }
    char16_t ToUnicode(std::uint8_t byte) const { return table_[byte]; }

    // Appends the decoded bytes to `out`.
    void Decode(std::string_view bytes, std::u16string& out) const;

    // Builds the table for `number`.
    explicit CodePage(int number);

  private:
    int number_;
    char16_t table_[256];
};

// The Windows-1250 byte for `ch`, or -1 when Windows-1250 cannot hold it.
int EncodeWindows1250(char16_t ch);

// The Windows code page that an RTF \fcharset value stands for; 0 for "the document's own".
int CodePageOfCharset(int charset);

}  // namespace richtext
