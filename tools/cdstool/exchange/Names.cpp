/*
 * Makes a file name from an entry's key by replacing refused characters, trimming the ends and
 * shortening, then numbers it until no earlier name matches.
 */
#include "Names.h"

#include <QString>

namespace exchange {

std::string UniqueFileName(const std::string& keyUtf8, std::set<std::string>& taken) {
    QString name;
    for (const QChar c : QString::fromUtf8(keyUtf8.data(), qsizetype(keyUtf8.size()))) {
        const bool bad = c.unicode() < 0x20 || QStringLiteral("/\\:*?\"<>|#[]^%").contains(c);
        name += bad ? QChar(u'_') : c;
    }
    // A key of three dots becomes one underscore: the first dot is replaced and the others are
    // chopped.
    name = name.trimmed();
    while (name.startsWith(u'.')) name.replace(0, 1, u'_');
    while (name.endsWith(u'.')) name.chop(1);
    if (name.isEmpty()) name = QStringLiteral("_");
    std::string base = name.toStdString();
    if (base.size() > 100) {
        // Cut at a character boundary.
        std::size_t cut = 100;
        while (cut > 0 && (static_cast<unsigned char>(base[cut]) & 0xC0) == 0x80) --cut;
        base.resize(cut);
    }
    std::string candidate = base;
    for (int n = 2;; ++n) {
        // The set holds case-folded names, so after "Ab" the key "ab" gives "ab (2)".
        const std::string folded = QString::fromStdString(candidate).toCaseFolded().toStdString();
        if (taken.insert(folded).second) return candidate;
        candidate = base + " (" + std::to_string(n) + ")";
    }
}

}  // namespace exchange
