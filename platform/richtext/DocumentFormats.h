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

// `documentFont` is the font that the run's unset parts resolve to; the run's raise is kept as a
// share of its font's height, as Qt measures it.
QTextCharFormat ToCharFormat(const TextFormat& format, const QFont& documentFont);
// A paragraph whose first line hangs out gets a tab stop where its other lines start, so that the
// text after a list's number lines up with them.
QTextBlockFormat ToBlockFormat(const ParagraphFormat& format);

// The run formats that a Qt format stands for, the other way from ToCharFormat.
Script ScriptOf(QTextCharFormat::VerticalAlignment alignment);
Capitals CapitalsOf(QFont::Capitalization capitalization);

// Converts between half-points of raise (RTF's \up, \dn) and Qt's baseline offset, a percentage
// of the height of `font`.
double BaselineOffsetOf(int halfPoints, const QFont& font);
int HalfPointsOfBaselineOffset(double percent, const QFont& font);

inline constexpr double kTwipsPerPixel = 15.0;

}  // namespace richtext
