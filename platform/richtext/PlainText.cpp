/*
 * Extracts the plain text of stored bytes, which are either RTF or Windows-1250 text. RTF is read
 * through a sink that keeps only characters and paragraph starts; bytes that do not look like RTF,
 * or that the reader rejects, are decoded one by one. Both ways map no-break spaces and line
 * separators alike and end in UTF-16, from which UTF-8 is made as a last step.
 */
#include "richtext/PlainText.h"

#include "richtext/CodePage.h"
#include "richtext/RtfReader.h"

namespace richtext {
namespace {

// What the view's plain text makes of a character of its document.
char16_t AsPlainText(char16_t ch) {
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
    // The newline comes with the start of a paragraph, not its end, so the last paragraph leaves
    // none behind it.
    void StartParagraph() override { text_.push_back(u'\n'); }

    std::u16string& text() { return text_; }

  private:
    std::u16string text_;
};

// `cp` is at most 0x10FFFF here. The lead byte tells the length, and each later byte carries six
// bits: U+010D gives 0xC4 0x8D.
void AppendUtf8(char32_t cp, std::string& out) {
    if (cp < 0x80) {
        out.push_back(static_cast<char>(cp));
    } else if (cp < 0x800) {
        out.push_back(static_cast<char>(0xC0 | (cp >> 6)));
        out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    } else if (cp < 0x10000) {
        out.push_back(static_cast<char>(0xE0 | (cp >> 12)));
        out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    } else {
        out.push_back(static_cast<char>(0xF0 | (cp >> 18)));
        out.push_back(static_cast<char>(0x80 | ((cp >> 12) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    }
}

bool IsHighSurrogate(char16_t ch) {
    return ch >= 0xD800 && ch <= 0xDBFF;
}
bool IsLowSurrogate(char16_t ch) {
    return ch >= 0xDC00 && ch <= 0xDFFF;
}

}  // namespace

std::u16string DecodePlainText(std::string_view bytes) {
    const CodePage& page = CodePage::Windows1250();
    std::u16string text;
    text.reserve(bytes.size());
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        const unsigned char b = static_cast<unsigned char>(bytes[i]);
        // CR LF counts as one line end: "a\r\nb\rc" gives a, b and c on three lines.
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
            // Local to the try, so text gathered before an RtfError is dropped and the bytes are
            // decoded from the start.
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
    return ToUtf8(PlainTextUtf16(bytes));
}

std::string ToUtf8(std::u16string_view text) {
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char16_t ch = text[i];
        // 0xD83D 0xDE00 gives 0x10000 + (0x3D << 10) + 0x200 = 0x1F600, and both units are used
        // up.
        if (IsHighSurrogate(ch) && i + 1 < text.size() && IsLowSurrogate(text[i + 1])) {
            AppendUtf8(0x10000 + ((char32_t(ch) - 0xD800) << 10) + (text[i + 1] - 0xDC00), out);
            ++i;
        } else if (IsHighSurrogate(ch) || IsLowSurrogate(ch)) {
            // A half without its partner is no character and has no UTF-8 form, so U+FFFD stands
            // in for it.
            AppendUtf8(0xFFFD, out);
        } else {
            AppendUtf8(ch, out);
        }
    }
    return out;
}

}  // namespace richtext
