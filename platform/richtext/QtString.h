// UTF-16 text as a QString, character for character. QString::fromStdU16String and fromUtf16 read
// a leading U+FEFF or U+FFFE as a byte-order mark: they drop it, or swap the bytes of every
// character after it, and an RTF document can start its text with either (\uc0\u-2).
#pragma once

#include <QString>
#include <string_view>

namespace richtext {

inline QString ToQString(std::u16string_view text) {
    return QString(reinterpret_cast<const QChar*>(text.data()),
                   static_cast<qsizetype>(text.size()));
}

}  // namespace richtext
