/*
 * Gives the plain text of stored bytes. RTF is read into a sink that collects its characters;
 * other bytes, and RTF that fails to read, are decoded as Windows-1250. Both ways end in the same
 * character mapping, and the UTF-8 form is converted from the UTF-16 result.
 */
#include "richtext/PlainText.h"

#include "richtext/RtfReader.h"
#include "text/Cp1250.h"
#include "text/Utf16.h"

namespace richtext {
namespace {

// What the view's plain text makes of a character of its document.
char16_t AsPlainText(char16_t ch) {
    // Replaces one unit by one unit, so positions in the text do not shift.
    switch (ch) {
        case 0x2028:
        case 0x2029:
            return u'\n';
        case 0x00A0:
            return u' ';
        default:
            return ch;
    }
}

class PlainTextSink : public RtfSink {
  public:
    void Text(std::u16string_view text, const TextFormat&) override {
        for (char16_t ch : text) text_.push_back(AsPlainText(ch));
    }
    void EndParagraph(const ParagraphFormat&, const TextFormat&) override {}
    // The break comes with the start of a paragraph and EndParagraph adds nothing, so none follows
    // the last one.
    void StartParagraph() override { text_.push_back(u'\n'); }

    std::u16string& text() { return text_; }

  private:
    std::u16string text_;
};

}  // namespace

std::u16string DecodePlainText(std::string_view bytes) {
    const text::cp1250::Table& page = text::cp1250::GetTable();
    std::u16string text;
    text.reserve(bytes.size());
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        const unsigned char b = static_cast<unsigned char>(bytes[i]);
        if (b == '\r') {
            if (i + 1 < bytes.size() && bytes[i + 1] == '\n') ++i;
            text.push_back(u'\n');
        } else {
            text.push_back(page.ToUnicode(b));
        }
    }
    return text;
}

std::u16string PlainTextUtf16(std::string_view bytes) {
    if (LooksLikeRtf(bytes)) {
        try {
            // Local to the attempt: text collected before an error is dropped with it.
            PlainTextSink sink;
            ReadRtf(bytes, sink);
            return std::move(sink.text());
        } catch (const RtfError&) {
            // shown as plain text, like any other bytes that are not RTF
        }
    }
    std::u16string text = DecodePlainText(bytes);
    for (char16_t& ch : text) ch = AsPlainText(ch);
    return text;
}

std::string PlainTextUtf8(std::string_view bytes) {
    return text::ToUtf8(PlainTextUtf16(bytes));
}

}  // namespace richtext
