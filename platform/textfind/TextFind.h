// The find operation of the rich-text view, on its plain text.
#pragma once

#include <QString>
#include <QStringView>

namespace textfind {

struct FindFlags {
    bool matchCase = false;
    bool wholeWord = false;
};

// Returns the position of the first occurrence of `what` that lies wholly inside the range of
// `length` characters from `start` in `text`, or -1 when there is none. Positions count characters
// of `text` from 0. A range reaching past the text is cut at its end; a negative length means "to
// the end". An empty `what` is never found. With wholeWord the characters just outside the match
// (inside or outside the range) must not be word characters (letters, digits, underscore).
int findText(QStringView text, const QString& what, int start, int length, FindFlags flags);

}  // namespace textfind
