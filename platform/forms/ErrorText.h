#pragma once

#include <QString>

namespace forms {

// The error box's full-stop rule: a "." is added when the text's last character has a code
// greater than that of "." (so letters, digits, "/" get one; "!", ")", "." and blanks do not).
QString WithFullStop(const QString& text);

}  // namespace forms
