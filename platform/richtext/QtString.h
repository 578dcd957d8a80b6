// Text into QString for the Qt layers, straight from the forms it is kept in.
//
// UTF-16 text goes over character for character. QString::fromStdString and fromUtf16 read a
// leading U+FEFF or U+FFFE as a byte-order mark: they drop it, or swap the bytes of every character
// after it, and an RTF document can start its text with either (\uc0\u-2).
#pragma once

#include <QString>
#include <string_view>

#include "text/Cp1250.h"

namespace richtext {

inline QString ToQString(std::u16string_view text) {
    return QString(reinterpret_cast<const QChar*>(text.data()),
                   static_cast<qsizetype>(text.size()));
}

// Stored Windows-1250 bytes (a key, a field value) as the controls show them, with no UTF-8 in
// between.
inline QString StoredToQString(std::string_view bytes) {
    const text::cp1250::Table& table = text::cp1250::GetTable();
    QString out(static_cast<qsizetype>(bytes.size()), Qt::Uninitialized);
    QChar* o = out.data();
    for (const char b : bytes) *o++ = QChar(table.ToUnicode(static_cast<std::uint8_t>(b)));
    return out;
}

}  // namespace richtext
