// Conversions between the RTF reader's formats and Qt's text formats. Sizes: RTF half-points and
// twips; Qt points and pixels at 96 pixels per inch (15 twips a pixel).
#pragma once

#include <QFont>
#include <QTextBlockFormat>
#include <QTextCharFormat>

#include "richtext/RtfFormat.h"

namespace richtext {

// The font that text typed into a description gets where no format applies.
QFont DescriptionFont();

QTextCharFormat ToCharFormat(const TextFormat& format);
QTextBlockFormat ToBlockFormat(const ParagraphFormat& format);

inline constexpr double kTwipsPerPixel = 15.0;

}  // namespace richtext
