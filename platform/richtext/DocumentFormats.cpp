#include "richtext/DocumentFormats.h"

#include <QColor>
#include <QStringList>

#include "richtext/QtString.h"

namespace richtext {

QFont DescriptionFont() {
    return QFont(QStringLiteral("MS Sans Serif"), 8);
}

QTextCharFormat ToCharFormat(const TextFormat& format) {
    QTextCharFormat result;
    result.setFontWeight(format.bold ? QFont::Bold : QFont::Normal);
    result.setFontItalic(format.italic);
    result.setFontUnderline(format.underline);
    result.setFontStrikeOut(format.strikeOut);
    if (!format.fontName.empty()) result.setFontFamilies(QStringList{ToQString(format.fontName)});
    if (format.halfPoints > 0) result.setFontPointSize(format.halfPoints / 2.0);
    if (format.color)
        result.setForeground(QColor(format.color->red, format.color->green, format.color->blue));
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
    result.setTextIndent(format.firstLineIndent / kTwipsPerPixel);
    result.setTopMargin(format.spaceBefore / kTwipsPerPixel);
    result.setBottomMargin(format.spaceAfter / kTwipsPerPixel);
    return result;
}

}  // namespace richtext
