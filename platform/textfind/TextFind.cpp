/*
 * Tries each occurrence inside a clipped view of the text in turn and, for whole-word finds,
 * passes over those that touch a letter, digit or underscore.
 */
#include "TextFind.h"

namespace textfind {
namespace {

bool isWordChar(QChar c) {
    return c.isLetterOrNumber() || c == u'_';
}

bool isWholeWord(QStringView text, int pos, int size) {
    if (pos > 0 && isWordChar(text.at(pos - 1))) return false;
    const int end = pos + size;
    return end >= text.size() || !isWordChar(text.at(end));
}

}  // namespace

int findText(QStringView text, const QString& what, int start, int length, FindFlags flags) {
    if (what.isEmpty() || start < 0 || start > text.size()) return -1;
    // Widened to qsizetype before the addition, so that a large length cannot overflow int.
    const qsizetype end =
        length < 0 ? text.size() : std::min<qsizetype>(text.size(), qsizetype(start) + length);
    const QStringView range = text.left(end);
    const Qt::CaseSensitivity cs = flags.matchCase ? Qt::CaseSensitive : Qt::CaseInsensitive;
    // Moves on by one character, not by the match's size, so overlapping candidates are tried too.
    for (qsizetype pos = range.indexOf(what, start, cs); pos >= 0;
         pos = range.indexOf(what, pos + 1, cs)) {
        if (!flags.wholeWord || isWholeWord(text, int(pos), int(what.size()))) return int(pos);
    }
    return -1;
}

}  // namespace textfind
