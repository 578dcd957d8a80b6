// The plain text of a description, without Qt: exactly what the description view's plain text is
// for the same bytes, so that positions found here are positions in the view.
//
// Bytes that begin with "{\rtf" and read as RTF give the text of the RTF document; any other
// bytes (and RTF that the reader rejects) are shown by the view as Windows-1250 plain text, and
// give that text here.
//
// The plain text follows the view's rules: one "\n" between paragraphs (none after the last),
// "\n" for a line break, "\t" for a tab, a blank for a no-break space; every other character is
// kept. CR LF, CR and LF in plain-text bytes each end a line.
#pragma once

#include <string>
#include <string_view>

namespace richtext {

std::u16string PlainTextUtf16(std::string_view bytes);
std::string PlainTextUtf8(std::string_view bytes);

// The text that the view shows for bytes that are not RTF: Windows-1250 decoded, line ends as
// "\n". No-break spaces are kept; the view's plain text turns them into blanks.
std::u16string DecodePlainText(std::string_view bytes);

}  // namespace richtext
