// Pango markup (StarDict's "g" fields) as HTML for Qt's HTML reader: <span> and <font>
// attributes become CSS (foreground, background, size, weight, style, underline, strikethrough,
// font family), line ends become <br>; <b> <i> <u> <s> <sub> <sup> <big> <small> <tt> are HTML
// already. Other tags pass through for the HTML reader to keep or drop.
#pragma once

#include <string>
#include <string_view>

namespace exchange {

std::string PangoToHtml(std::string_view markup);

}  // namespace exchange
