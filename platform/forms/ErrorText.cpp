/*
 * Appends a full stop by comparing character codes; empty text stays empty.
 */
#include "forms/ErrorText.h"

namespace forms {

QString WithFullStop(const QString& text) {
    if (!text.isEmpty() && text.back() > u'.') return text + u'.';
    return text;
}

}  // namespace forms
