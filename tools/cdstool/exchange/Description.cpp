/*
 * Turns an imported text into the RTF bytes that the store keeps. The kind is settled first, RTF
 * leaves early without being parsed, and other kinds are loaded into a QTextDocument and written
 * out again as RTF. HTML and Pango markup are measured by a cheap tag scan before Qt reads them,
 * so oversized input is refused before the costly step.
 */
#include "Description.h"

#include <QString>
#include <QTextDocument>
#include <algorithm>
#include <cctype>
#include <iterator>

#include "Pango.h"
#include "richtext/DocumentFormats.h"
#include "richtext/DocumentWriter.h"
#include "richtext/RtfReader.h"
#include "text/Cp1250.h"

namespace exchange {

// Only the start of the text counts: a space before the first "<" makes it plain. Markdown and
// Pango markup are not recognised and must be named by the caller.
TextKind GuessKind(std::string_view text) {
    if (richtext::LooksLikeRtf(text)) return TextKind::Rtf;
    if (!text.empty() && text.front() == '<') return TextKind::Html;
    return TextKind::Plain;
}

// Looks at tags only and builds no tree. In <div><p>a<br><b>x</b></div> it counts 4 elements but
// depth 2, as p and br are in the flat list and only div and b nest.
HtmlShape ShapeOf(std::string_view html) {
    static constexpr std::string_view kFlat[] = {
        "area", "base", "br",     "col", "dd",    "dt",     "embed", "hr", "img", "input", "li",
        "link", "meta", "option", "p",   "param", "source", "td",    "th", "tr",  "track", "wbr"};
    HtmlShape shape;
    int depth = 0;
    for (std::size_t at = html.find('<'); at != std::string_view::npos;
         at = html.find('<', at + 1)) {
        std::size_t i = at + 1;
        const bool closing = i < html.size() && html[i] == '/';
        if (closing) ++i;
        std::string name;
        while (i < html.size() && std::isalnum(static_cast<unsigned char>(html[i])))
            name += char(std::tolower(static_cast<unsigned char>(html[i++])));
        // No letter or digit follows the "<", as in a comment or in "a < b", so it is not counted
        // as a tag.
        if (name.empty()) continue;
        if (!closing) ++shape.elements;
        if (std::find(std::begin(kFlat), std::end(kFlat), name) != std::end(kFlat)) continue;
        const std::size_t end = html.find('>', i);
        if (!closing && end != std::string_view::npos && end > i && html[end - 1] == '/') continue;
        // Stopping at 0 keeps stray closing tags from hiding the depth of what follows them.
        depth = closing ? std::max(0, depth - 1) : depth + 1;
        shape.depth = std::max(shape.depth, depth);
    }
    return shape;
}

std::string StoredDescription(const std::string& text, TextKind kind) {
    if (text.empty()) return {};
    if (kind == TextKind::Guess) {
        kind = GuessKind(text);
        // RTF typed into a UTF-8 file: its letters go back to the code page it names.
        if (kind == TextKind::Rtf) return text::cp1250::FromUtf8(text).value_or(text);
    }
    if (kind == TextKind::Rtf) return text;
    if (kind == TextKind::Html || kind == TextKind::Pango) {
        const HtmlShape shape = ShapeOf(text);
        if (shape.depth > kMaxHtmlDepth)
            throw DescriptionError("the HTML nests deeper than " + std::to_string(kMaxHtmlDepth) +
                                   " elements");
        if (shape.elements > kMaxHtmlElements)
            throw DescriptionError("the HTML has more than " + std::to_string(kMaxHtmlElements) +
                                   " elements");
    }
    QTextDocument document;
    document.setDefaultFont(richtext::DescriptionFont());
    const QString utf16 = QString::fromUtf8(text.data(), qsizetype(text.size()));
    switch (kind) {
        case TextKind::Html:
            document.setHtml(utf16);
            break;
        case TextKind::Pango:
            document.setHtml(QString::fromStdString(PangoToHtml(text)));
            break;
        case TextKind::Markdown:
            document.setMarkdown(utf16);
            break;
        default:
            document.setPlainText(utf16);
            break;
    }
    return richtext::WriteRtf(document);
}

}  // namespace exchange
