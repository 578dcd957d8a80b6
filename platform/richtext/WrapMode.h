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
#include <cstddef>
#include <string_view>

namespace richtext {

// Above this many characters without a blank, a word makes the whole description wrap anywhere.
inline constexpr int kLongestWrappedWord = 1000;

// The longest run of characters without a blank (space, tab, line or paragraph end) in text
// that arrives in pieces.
class WordMeter {
  public:
    void Add(std::u16string_view text);
    // A paragraph end between two pieces.
    void Break() { run_ = 0; }
    std::size_t Longest() const { return longest_; }

  private:
    std::size_t run_ = 0;
    std::size_t longest_ = 0;
};

// The most characters in a row without a blank in `text`.
std::size_t LongestWord(std::u16string_view text);

// Whether the document wraps at word boundaries or anywhere (a view's document), so that its
// longest word decides between the two. Documents wrapped otherwise are left as they are.
bool WrapDependsOnWords(const QTextDocument& document);

// For such a document: wrapping anywhere when its coming text holds a word longer than
// kLongestWrappedWord, otherwise at word boundaries. Call it on an empty document: changing the
// wrapping lays out what the document holds again.
void FitWrapMode(QTextDocument& document, std::size_t longestWord);

// The same when the choice is already made: anywhere, or at word boundaries.
void WrapAnywhere(QTextDocument& document, bool anywhere);

}  // namespace richtext
