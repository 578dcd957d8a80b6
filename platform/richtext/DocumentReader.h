// Loading descriptions into a QTextDocument: RTF through the RTF reader, driving one QTextCursor
// inside one edit block, or Windows-1250 plain text for bytes that are not RTF.
//
// The document's plain text afterwards equals PlainTextUtf16() of the same bytes. Loading leaves
// nothing to undo. Formats the RTF does not set (font, size, colour) stay unset, so the document's
// default font and the view's text colour apply.
#pragma once

#include <QFont>
#include <QTextDocument>
#include <string_view>

#include "richtext/RtfReader.h"

namespace richtext {

// Replaces the content with the RTF document. Throws RtfError (see ReadRtf); the document is then
// empty.
void ReadRtfInto(QTextDocument& document, std::string_view rtf);

// Replaces the content with Windows-1250 plain text; CR LF, CR and LF end paragraphs.
void ReadPlainTextInto(QTextDocument& document, std::string_view bytes);

enum class ContentKind { Rtf, PlainText };

// What a view shows for a stored description or a help file: the RTF document, or the bytes as
// plain text when they are not RTF or the RTF reader rejects them.
ContentKind ReadDescription(QTextDocument& document, std::string_view bytes);

// For a document laid out on a device of another resolution than the screen's, whose default font
// is already the device's: the runs' raise is measured in `runFont` (the default font as the
// screen has it), and paragraph side margins and first-line indents, which the text layout takes
// as device dots, are multiplied by `indentScale`. With `inDefaultFont`, the blocks' layouts start
// from the document's default font rather than the application's (the same lines; for documents
// laid out on several threads at once).
struct DeviceLengths {
    QFont runFont;
    double indentScale = 1;
    bool inDefaultFont = false;
};
ContentKind ReadDescription(QTextDocument& document, std::string_view bytes,
                            const DeviceLengths& lengths);

}  // namespace richtext
