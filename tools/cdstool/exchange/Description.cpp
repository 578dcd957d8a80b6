#include "Description.h"

#include <QString>
#include <QTextDocument>

#include "Pango.h"
#include "db/Cp1250.h"
#include "richtext/DocumentFormats.h"
#include "richtext/DocumentWriter.h"
#include "richtext/RtfReader.h"

namespace exchange {

TextKind GuessKind(std::string_view text) {
    if (richtext::LooksLikeRtf(text)) return TextKind::Rtf;
    if (!text.empty() && text.front() == '<') return TextKind::Html;
    return TextKind::Plain;
}

std::string StoredDescription(const std::string& text, TextKind kind) {
    if (text.empty()) return {};
    if (kind == TextKind::Guess) {
        kind = GuessKind(text);
        // RTF typed into a UTF-8 file: its letters go back to the code page it names.
        if (kind == TextKind::Rtf) return db::cp1250::FromUtf8(text).value_or(text);
    }
    if (kind == TextKind::Rtf) return text;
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
