#include "Cp1250Validator.h"

#include "text/Cp1250.h"

namespace controls {

bool fitsCp1250(const QString& text) {
    for (char32_t c : text.toUcs4())
        if (!text::cp1250::FromUnicode(c)) return false;
    return true;
}

// A key is one line: text pasted across lines is refused like text with a foreign character.
QValidator::State Cp1250Validator::validate(QString& input, int&) const {
    const bool oneLine = !input.contains(u'\n') && !input.contains(u'\r');
    return oneLine && fitsCp1250(input) ? Acceptable : Invalid;
}

}  // namespace controls
