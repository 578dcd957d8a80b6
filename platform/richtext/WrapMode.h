// How a view wraps a loaded description so that laying it out stays linear in its length.
//
// When a word is wider than the line, Qt's word-boundary-or-anywhere wrapping measures the rest of
// the word again for every line it breaks off, so one word of n characters costs about n² to lay
// out: 2 MB of nested groups with a letter in each (one word of 700 000 letters) kept the
// editor's window from appearing for a minute and a half. A description holding a word longer
// than kLongestWrappedWord is therefore wrapped anywhere, which costs the same for every line;
// other descriptions keep the usual wrapping at word boundaries.
#pragma once

#include <QTextDocument>
#include <string_view>

namespace richtext {

// Above this many characters without a blank, a word makes the whole description wrap anywhere.
inline constexpr int kLongestWrappedWord = 1000;

// The most characters in a row without a blank (space, tab, line or paragraph end) in `text`.
std::size_t LongestWord(std::u16string_view text);

// For a document that wraps at word boundaries or anywhere (a view's document): wrapping anywhere
// when `text`, its coming plain text, holds a word longer than kLongestWrappedWord, otherwise at
// word boundaries. Documents wrapped otherwise are left as they are. Call it on an empty document:
// changing the wrapping lays out what the document holds again.
void FitWrapMode(QTextDocument& document, std::u16string_view text);

}  // namespace richtext
