// Ctrl+B, Ctrl+I and Ctrl+U in a rich-text edit, as every rich-text editor has them.
#pragma once

class QTextEdit;

namespace zemboria {

enum class CharStyle { Bold, Italic, Underline };

// Toggles `style` for the selection of `edit`: on for all of it, unless all of it has it already,
// then off. With nothing selected it toggles the style of the text typed next at the caret. A
// read-only edit is left alone.
void ToggleCharStyle(QTextEdit& edit, CharStyle style);

// Binds Ctrl+B, Ctrl+I and Ctrl+U to ToggleCharStyle while `edit` has the focus.
void InstallFormatShortcuts(QTextEdit& edit);

}  // namespace zemboria
