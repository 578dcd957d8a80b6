#include "KeyListDelegate.h"

#include <QApplication>
#include <QPainter>
#include <QProxyStyle>
#include <QTextLayout>
#include <QTextOption>

#include "style/StyleShortcuts.h"

namespace controls {
namespace {

// The style that does the painting, behind any proxies.
const QStyle* PaintingStyle(const QStyle* style) {
    while (const auto* proxy = qobject_cast<const QProxyStyle*>(style)) style = proxy->baseStyle();
    return style;
}

// Fusion paints item view items with the common style's code, which the shortcut follows. A
// style derived from it may paint them otherwise.
bool PaintsLikeFusion(const QStyle* style) {
    return style && style::IsFusion(*PaintingStyle(style));
}

// A row the shortcut covers: text only, on one line, in a row selected as a whole.
bool Plain(const QStyleOptionViewItem& option) {
    const auto extras = QStyleOptionViewItem::HasCheckIndicator |
                        QStyleOptionViewItem::HasDecoration | QStyleOptionViewItem::WrapText;
    return !(option.features & extras) && !(option.state & QStyle::State_Editing) &&
           option.showDecorationSelected && option.direction == Qt::LeftToRight &&
           option.decorationPosition == QStyleOptionViewItem::Left && !option.text.isEmpty() &&
           !option.text.contains(QChar::LineSeparator) && option.text.indexOf(u'\n') < 0;
}

QColor TextColour(const QStyleOptionViewItem& option) {
    QPalette::ColorGroup group =
        option.state & QStyle::State_Enabled ? QPalette::Normal : QPalette::Disabled;
    if (group == QPalette::Normal && !(option.state & QStyle::State_Active))
        group = QPalette::Inactive;
    return option.palette.color(
        group, option.state & QStyle::State_Selected ? QPalette::HighlightedText : QPalette::Text);
}

}  // namespace

void KeyListDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                            const QModelIndex& index) const {
    QStyleOptionViewItem item = option;
    initStyleOption(&item, index);
    if (painter && paintHere(*painter, item)) {
        ++rowsPaintedHere_;
        return;
    }
    QStyledItemDelegate::paint(painter, option, index);
}

bool KeyListDelegate::paintHere(QPainter& painter, const QStyleOptionViewItem& option) const {
    const QWidget* widget = option.widget;
    const QStyle* style = widget ? widget->style() : QApplication::style();
    if (!PaintsLikeFusion(style) || !Plain(option)) return false;

    // The row's text as the style places it: inside the cell less a margin at each side,
    // aligned as the row says.
    const int margin = style->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, widget) + 1;
    const QRect textRect = option.rect.adjusted(margin, 0, -margin, 0);
    QTextOption textOption;
    textOption.setWrapMode(QTextOption::ManualWrap);
    textOption.setTextDirection(option.direction);
    textOption.setAlignment(QStyle::visualAlignment(option.direction, option.displayAlignment));
    QTextLayout layout(option.text, option.font);
    layout.setTextOption(textOption);
    // Shaped once, for the measure and the drawing both.
    layout.setCacheEnabled(true);
    layout.beginLayout();
    QTextLine line = layout.createLine();
    if (line.isValid()) {
        line.setLineWidth(textRect.width());
        line.setPosition(QPointF(0, 0));
    }
    const bool oneLine = line.isValid() && !layout.createLine().isValid();
    layout.endLayout();
    // Text the style would cut short with an ellipsis is left to it.
    if (!oneLine || line.naturalTextWidth() > textRect.width()) return false;
    const QRect placed = QStyle::alignedRect(Qt::LayoutDirectionAuto, option.displayAlignment,
                                             layout.boundingRect().size().toSize(), textRect);
    if (placed.top() + line.height() <= textRect.top()) return false;

    painter.save();
    painter.setClipRegion(painter.hasClipping() ? painter.clipRegion() & option.rect
                                                : QRegion(option.rect));
    style->drawPrimitive(QStyle::PE_PanelItemViewItem, &option, &painter, widget);
    painter.setPen(TextColour(option));
    layout.draw(&painter, QPointF(textRect.x(), placed.top()));
    if (option.state & QStyle::State_HasFocus) {
        QStyleOptionFocusRect focus;
        focus.QStyleOption::operator=(option);
        focus.rect = style->subElementRect(QStyle::SE_ItemViewItemFocusRect, &option, widget);
        focus.state |= QStyle::State_KeyboardFocusChange | QStyle::State_Item;
        const QPalette::ColorGroup group =
            option.state & QStyle::State_Enabled ? QPalette::Normal : QPalette::Disabled;
        focus.backgroundColor = option.palette.color(
            group, option.state & QStyle::State_Selected ? QPalette::Highlight : QPalette::Window);
        style->drawPrimitive(QStyle::PE_FrameFocusRect, &focus, &painter, widget);
    }
    painter.restore();
    return true;
}

}  // namespace controls
