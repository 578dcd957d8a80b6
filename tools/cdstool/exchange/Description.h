// Descriptions of imported entries as the store keeps them: RTF in Windows-1250, written by the
// editor's own RTF writer. HTML (and Pango markup, mapped to HTML) goes through Qt's HTML reader,
// Markdown through Qt's Markdown reader, plain text becomes a paragraph per line; RTF is kept as
// it is. Needs a QGuiApplication (fonts).
#pragma once

#include <string>

#include "Item.h"

namespace exchange {

// The kind that a description of kind Guess is written in.
TextKind GuessKind(std::string_view text);

// The stored bytes of `text` written in `kind`; empty for an empty text.
std::string StoredDescription(const std::string& text, TextKind kind);

}  // namespace exchange
