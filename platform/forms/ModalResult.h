// Dialog results: the two values a modal dialog closes with, and the only ones callers act on.
#pragma once

class QDialog;

namespace forms {

inline constexpr int mrOk = 1;
inline constexpr int mrCancel = 2;

// Shows `dialog` modally and returns mrOk when it was accepted (done(1)); every other way out -
// its cancel button, Esc, the close box, the application ending - gives mrCancel.
int RunModal(QDialog& dialog);

}  // namespace forms
