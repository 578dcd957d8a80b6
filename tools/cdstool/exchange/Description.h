// Descriptions of imported entries as the store keeps them: RTF in Windows-1250, written by the
// editor's own RTF writer. HTML (and Pango markup, mapped to HTML) goes through Qt's HTML reader,
// Markdown through Qt's Markdown reader, plain text becomes a paragraph per line; RTF is kept as
// it is. Needs a QGuiApplication (fonts).
#pragma once

#include <stdexcept>
#include <string>
#include <string_view>

#include "Item.h"

namespace exchange {

// The kind that a description of kind Guess is written in.
TextKind GuessKind(std::string_view text);

// HTML that nests deeper than this, or has more elements, is refused: Qt's reader takes time that
// grows with the square of the depth, and of the count of elements that it nests in each other
// (<li> and <p> in turn).
inline constexpr int kMaxHtmlDepth = 1000;
inline constexpr int kMaxHtmlElements = 10000;

// A description that cannot be taken; the message says why.
class DescriptionError : public std::runtime_error {
  public:
    using std::runtime_error::runtime_error;
};

// How deep the elements of `html` nest, counting the elements that hold others (not the empty
// ones such as <br>, nor those that the next of their kind closes, such as <p> and <li>), and how
// many elements it has.
struct HtmlShape {
    int depth = 0;
    int elements = 0;
};
HtmlShape ShapeOf(std::string_view html);

// The stored bytes of `text` written in `kind`; empty for an empty text. DescriptionError for
// HTML that nests too deep or has too many elements.
std::string StoredDescription(const std::string& text, TextKind kind);

}  // namespace exchange
