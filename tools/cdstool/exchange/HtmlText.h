// A stored description as an HTML fragment (UTF-8): the RTF reader's runs written as paragraphs
// with <b>, <i>, <u>, <s>, <sup>, <sub> and <span style> for font, size, colour and background;
// line breaks as <br>. Sizes are in em of the description's default size (8 points = 1em). Bytes
// that are not RTF (or that the reader rejects) are plain text, a paragraph per line, as the editor
// shows them. Tabs and runs of blanks are kept by the page's "white-space: pre-wrap". Qt-free.
#pragma once

#include <string>
#include <string_view>

namespace exchange {

std::string DescriptionHtml(std::string_view stored);

// Text with &, <, > and " escaped.
std::string EscapeHtmlText(std::string_view utf8);

}  // namespace exchange
