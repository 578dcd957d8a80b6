// The code pages that RTF text arrives in, decoded through ICU's converters.
//
// Stored descriptions are Windows-1250 text; RTF from other programs names its code page with
// \ansicpg, \mac, \pc, \pca or a font's \fcharset / \cpg, and may use double-byte pages (Japanese,
// Chinese, Korean) whose characters take a lead and a trail byte. Bytes that a page leaves
// undefined map to the Unicode characters of the same number, so every byte string survives a round
// trip; for Windows-1250 this gives exactly the store's conversion (text/Cp1250.h, also read from
// ICU), which the writer uses.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

namespace richtext {

class CodePage {
  public:
    // The code page `number`, or nullptr when ICU has no converter for it or its characters take
    // more than two bytes. Pages are built once, on first use, and live to the program's end.
    static const CodePage* Find(int number);
    // The code page `number`, or Windows-1250 when Find() has none.
    static const CodePage& Get(int number);
    static const CodePage& Windows1250() { return Get(1250); }

    int number() const { return number_; }
    bool IsDoubleByte() const { return pairs_ != nullptr; }
    bool IsLeadByte(std::uint8_t byte) const { return lead_[byte]; }

    // The character of a single byte. A lead byte on its own has none and gives U+FFFD.
    char16_t ToUnicode(std::uint8_t byte) const { return table_[byte]; }
    // The character of a lead and a trail byte, or 0 when the pair stands for none.
    char16_t ToUnicode(std::uint8_t lead, std::uint8_t trail) const;

    // Appends the decoded bytes to `out`; a pair that stands for nothing gives U+FFFD for its lead
    // byte, and the trail byte is read again on its own.
    void Decode(std::string_view bytes, std::u16string& out) const;

    explicit CodePage(int number, void* converter);

  private:
    int number_;
    char16_t table_[256];
    bool lead_[256] = {};
    // For double-byte pages: 128 rows (lead bytes 0x80..0xFF) of 256 trail bytes.
    std::unique_ptr<char16_t[]> pairs_;
};

// The code page that an RTF \fcharset value stands for; 0 for "the document's own".
int CodePageOfCharset(int charset);

}  // namespace richtext
