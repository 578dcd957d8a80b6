#pragma once

#include <QStyledItemDelegate>

namespace controls {

// Paints the key list's rows with exactly the pixels the Fusion style gives them, laying each
// row's text out once. The style lays a row's text out three times (for its size, for eliding,
// and to draw it), and a step through the collection repaints every row of the list: that was
// the largest part of each step's painting. Rows the shortcut does not cover (another style,
// text that is cut short or has several lines, icons, check boxes, editing) are painted by the
// style itself.
class KeyListDelegate : public QStyledItemDelegate {
  public:
    using QStyledItemDelegate::QStyledItemDelegate;

    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override;

    // How many rows were painted here rather than by the style.
    int rowsPaintedHere() const { return rowsPaintedHere_; }

  private:
    bool paintHere(QPainter& painter, const QStyleOptionViewItem& option) const;

    mutable int rowsPaintedHere_ = 0;
};

}  // namespace controls
