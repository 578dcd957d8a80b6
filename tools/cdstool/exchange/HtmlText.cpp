/*
 * Turns a stored description into an HTML fragment. RTF is read through HtmlSink, which gathers
 * the formatted runs of one paragraph and writes them out when the reader ends it; other input is
 * cut at line ends. Text from both paths passes through EscapeHtmlText, which HtmlSite also uses
 * for keys and titles. When an RTF read fails, its sink is dropped and the same bytes start over
 * as plain text, so no half-built output mixes in.
 */
#include "HtmlText.h"

#include <cstdio>

#include "richtext/PlainText.h"
#include "richtext/RtfReader.h"
#include "text/Utf16.h"

namespace exchange {
namespace {

const char* AlignCss(richtext::Alignment alignment) {
    switch (alignment) {
        case richtext::Alignment::Center:
            return "center";
        case richtext::Alignment::Right:
            return "right";
        case richtext::Alignment::Justify:
            return "justify";
        case richtext::Alignment::Left:
            break;
    }
    return nullptr;
}

std::string Hex(const richtext::Rgb& c) {
    char buffer[8];
    std::snprintf(buffer, sizeof buffer, "#%02x%02x%02x", c.red & 255, c.green & 255, c.blue & 255);
    return buffer;
}

constexpr int kDefaultHalfPoints = 16;

class HtmlSink : public richtext::RtfSink {
  public:
    // Writes one run as nested tags round its escaped text. Runs collect in paragraph_ until
    // EndParagraph, because only that call brings the alignment the opening p tag needs.
    void Text(std::u16string_view text, const richtext::TextFormat& f) override {
        std::string style;
        // The description's own font (8 points) is the page's font at 1em, so text reads well on
        // any screen and other sizes keep their proportion to it.
        if (!f.fontName.empty() && f.fontName != u"MS Sans Serif") {
            std::string name = EscapeHtmlText(text::ToUtf8(f.fontName));
            std::string safe;
            for (char c : name)
                if (c != '\'' && c != ';' && c != '\\') safe += c;
            style += "font-family:'" + safe + "',sans-serif;";
        }
        // For 24 half-points the size is 24 / 16, written as 1.5em; 16 itself writes nothing.
        if (f.halfPoints > 0 && f.halfPoints != kDefaultHalfPoints) {
            char size[32];
            std::snprintf(size, sizeof size, "font-size:%.3gem;",
                          f.halfPoints / double(kDefaultHalfPoints));
            style += size;
        }
        if (f.color) style += "color:" + Hex(*f.color) + ";";
        if (f.background) style += "background-color:" + Hex(*f.background) + ";";
        if (f.capitals == richtext::Capitals::All) style += "text-transform:uppercase;";
        if (f.capitals == richtext::Capitals::Small) style += "font-variant:small-caps;";
        std::string open, close;
        // Opening tags are appended and closing tags put in front, so they nest: bold italic opens
        // b then i, and closes i then b.
        const auto wrap = [&](bool on, const char* tag) {
            if (!on) return;
            open += std::string("<") + tag + ">";
            close = std::string("</") + tag + ">" + close;
        };
        if (!style.empty()) {
            open += "<span style=\"" + style + "\">";
            close = "</span>";
        }
        wrap(f.bold, "b");
        wrap(f.italic, "i");
        wrap(f.underline, "u");
        wrap(f.strikeOut, "s");
        wrap(f.script == richtext::Script::Super, "sup");
        wrap(f.script == richtext::Script::Sub, "sub");
        paragraph_ += open;
        std::u16string piece;
        // U+2028 is the line break inside a paragraph. The text between breaks is converted in
        // whole pieces, since half a surrogate pair cannot become UTF-8.
        for (const char16_t ch : text) {
            if (ch == 0x2028) {
                paragraph_ += EscapeHtmlText(text::ToUtf8(piece)) + "<br>";
                piece.clear();
            } else {
                piece += ch;
            }
        }
        paragraph_ += EscapeHtmlText(text::ToUtf8(piece));
        paragraph_ += close;
        open_ = true;
    }
    void EndParagraph(const richtext::ParagraphFormat& format,
                      const richtext::TextFormat&) override {
        const char* align = AlignCss(format.alignment);
        out_ += align ? std::string("<p style=\"text-align:") + align + "\">" : "<p>";
        // An empty p would collapse to no height, so a break keeps the blank line visible.
        out_ += paragraph_.empty() ? "<br>" : paragraph_;
        out_ += "</p>";
        paragraph_.clear();
        open_ = false;
    }
    void StartParagraph() override { open_ = true; }
    // Writes out a last paragraph that the reader did not end, with default formats. The result is
    // moved away, so a sink serves one description.
    std::string Finish() {
        if (open_ && !paragraph_.empty()) EndParagraph({}, {});
        return std::move(out_);
    }

  private:
    std::string out_;
    std::string paragraph_;
    bool open_ = false;
};

std::string PlainHtml(std::string_view stored) {
    const std::string text = text::ToUtf8(richtext::DecodePlainText(stored));
    std::string out;
    std::size_t start = 0;
    for (;;) {
        const std::size_t nl = text.find('\n', start);
        // At the last line nl is npos and the length is cut to what remains. Text that ends in a
        // line end gives one more, blank paragraph.
        const std::string_view line = std::string_view(text).substr(start, nl - start);
        out += "<p>" + (line.empty() ? std::string("<br>") : EscapeHtmlText(line)) + "</p>";
        if (nl == std::string::npos) break;
        start = nl + 1;
    }
    return out;
}

}  // namespace

std::string EscapeHtmlText(std::string_view utf8) {
    std::string out;
    out.reserve(utf8.size());
    // Bytes of multi-byte characters are 0x80 or above and pass unchanged, so going byte by byte
    // is enough. Line ends are dropped here, so callers must split lines first.
    for (const char c : utf8) {
        switch (c) {
            case '&':
                out += "&amp;";
                break;
            case '<':
                out += "&lt;";
                break;
            case '>':
                out += "&gt;";
                break;
            case '"':
                out += "&quot;";
                break;
            default:
                // Control characters other than tab have no place in an HTML document.
                if (static_cast<unsigned char>(c) >= 0x20 || c == '\t') out += c;
        }
    }
    return out;
}

std::string DescriptionHtml(std::string_view stored) {
    if (stored.empty()) return {};
    if (richtext::LooksLikeRtf(stored)) {
        HtmlSink sink;
        try {
            richtext::ReadRtf(stored, sink);
            return sink.Finish();
        } catch (const richtext::RtfError&) {
            // Shown as plain text by the editor too.
        }
    }
    return PlainHtml(stored);
}

}  // namespace exchange
