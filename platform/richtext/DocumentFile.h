// Reading a whole file into a document (the editor's help text): shown as RTF or, when it is not
// RTF the reader takes, as plain text. Needs only Qt's GUI classes, so the fuzz build reads files
// the same way.
#pragma once

#include <QTextDocument>

namespace richtext {

// Replaces `document` with the help file `name`. Throws std::runtime_error "Cannot open file
// <name>" when it cannot be opened (a folder cannot) and "Failed to Load Stream" when it cannot be
// read; the document is then empty.
void LoadDocumentFile(QTextDocument& document, const char* name);

}  // namespace richtext
