/*
 * Translates character and paragraph formats between the RTF side's values and Qt's. ToCharFormat
 * and ToBlockFormat build Qt formats, while ScriptOf, CapitalsOf and HalfPointsOfBaselineOffset
 * lead back. Font sizes and raises are half-points on the RTF side; Qt wants points for the size
 * and a percentage of the font's height for the raise, so the raise can be converted only with the
 * run's font at hand.
 */
#include "richtext/DocumentFormats.h"

#include <QColor>
#include <QFontMetricsF>
#include <QStringList>
#include <cmath>

#include "richtext/QtString.h"

namespace richtext {

QFont DescriptionFont() {
    return QFont(QStringLiteral("MS Sans Serif"), 8);
}

namespace {

// Qt raises text by a share of the height (ascent and descent) of the run's font.
double HeightInPoints(const QFont& font) {
    const QFontMetricsF metrics(font);
    // Metrics are in pixels of the font's resolution: a height of 20 pixels at 96 dpi is 15
    // points.
    return metrics.height() * 72.0 / metrics.fontDpi();
}

QColor ToQColor(const Rgb& rgb) {
    return QColor(rgb.red, rgb.green, rgb.blue);
}

QTextCharFormat::VerticalAlignment ToVerticalAlignment(Script script) {
    switch (script) {
        case Script::Super:
            return QTextCharFormat::AlignSuperScript;
        case Script::Sub:
            return QTextCharFormat::AlignSubScript;
        case Script::Normal:
            break;
    }
    return QTextCharFormat::AlignNormal;
}

QFont::Capitalization ToCapitalization(Capitals capitals) {
    switch (capitals) {
        case Capitals::All:
            return QFont::AllUppercase;
        case Capitals::Small:
            return QFont::SmallCaps;
        case Capitals::None:
            break;
    }
    return QFont::MixedCase;
}

}  // namespace

// Undoes ToVerticalAlignment. Qt's other alignments, such as middle or top, have no counterpart in
// Script and count as normal.
Script ScriptOf(QTextCharFormat::VerticalAlignment alignment) {
    switch (alignment) {
        case QTextCharFormat::AlignSuperScript:
            return Script::Super;
        case QTextCharFormat::AlignSubScript:
            return Script::Sub;
        default:
            return Script::Normal;
    }
}

// Lower-case and title-case text cannot be said in RTF: it counts as written as typed.
Capitals CapitalsOf(QFont::Capitalization capitalization) {
    switch (capitalization) {
        case QFont::AllUppercase:
            return Capitals::All;
        case QFont::SmallCaps:
            return Capitals::Small;
        default:
            return Capitals::None;
    }
}

// A raise of 6 half-points is 3 points; in a font 15 points high that is 20 percent. The sign is
// kept, so lowered text gives a negative share. A font without height gives 0 instead of a
// division by zero.
double BaselineOffsetOf(int halfPoints, const QFont& font) {
    const double height = HeightInPoints(font);
    return height > 0 ? halfPoints / 2.0 / height * 100.0 : 0.0;
}

int HalfPointsOfBaselineOffset(double percent, const QFont& font) {
    // The way back of BaselineOffsetOf: 20 percent of 15 points, doubled, is 6. Rounding to the
    // nearest whole number absorbs floating-point error, but the original value returns only if
    // both calls measure the same font height.
    return static_cast<int>(std::lround(percent / 100.0 * HeightInPoints(font) * 2.0));
}

QTextCharFormat ToCharFormat(const TextFormat& format, const QFont& documentFont) {
    QTextCharFormat result;
    // These four are set even when off, so they override the document's font. The properties below
    // are set only when the format gives them; otherwise the run keeps the document's.
    result.setFontWeight(format.bold ? QFont::Bold : QFont::Normal);
    result.setFontItalic(format.italic);
    result.setFontUnderline(format.underline);
    result.setFontStrikeOut(format.strikeOut);
    if (!format.fontName.empty()) result.setFontFamilies(QStringList{ToQString(format.fontName)});
    // Zero means that no size was given. An odd number gives a half size: 17 becomes 8.5 points.
    if (format.halfPoints > 0) result.setFontPointSize(format.halfPoints / 2.0);
    if (format.color) result.setForeground(ToQColor(*format.color));
    if (format.background) result.setBackground(ToQColor(*format.background));
    if (format.capitals != Capitals::None)
        result.setFontCapitalization(ToCapitalization(format.capitals));
    if (format.script != Script::Normal)
        result.setVerticalAlignment(ToVerticalAlignment(format.script));
    // This has to stay last: the offset depends on the font's height, so family, size and capitals
    // must already be in the result. Resolving against the document's font fills in whatever the
    // run leaves open, a missing size for instance.
    if (format.raise != 0)
        result.setBaselineOffset(
            BaselineOffsetOf(format.raise, result.font().resolve(documentFont)));
    return result;
}

QTextBlockFormat ToBlockFormat(const ParagraphFormat& format) {
    QTextBlockFormat result;
    switch (format.alignment) {
        case Alignment::Left:
            result.setAlignment(Qt::AlignLeft);
            break;
        case Alignment::Center:
            result.setAlignment(Qt::AlignHCenter);
            break;
        case Alignment::Right:
            result.setAlignment(Qt::AlignRight);
            break;
        case Alignment::Justify:
            result.setAlignment(Qt::AlignJustify);
            break;
    }
    result.setLeftMargin(format.leftIndent / kTwipsPerPixel);
    result.setRightMargin(format.rightIndent / kTwipsPerPixel);
    // Counted from the left margin; a negative value makes a hanging indent, with the first line
    // starting further left than the rest. The tab stop set below then lies as far from that start
    // as the line hangs out, so text after a tab begins level with the following lines.
    result.setTextIndent(format.firstLineIndent / kTwipsPerPixel);
    result.setTopMargin(format.spaceBefore / kTwipsPerPixel);
    result.setBottomMargin(format.spaceAfter / kTwipsPerPixel);
    // Qt measures tab stops from the start of the line, here the hanging first line's.
    if (format.firstLineIndent < 0)
        result.setTabPositions(
            {QTextOption::Tab(-format.firstLineIndent / kTwipsPerPixel, QTextOption::LeftTab)});
    return result;
}

}  // namespace richtext
