#pragma once

#include <QProxyStyle>

namespace forms {

// The application's style, with scroll bars painted from cached pictures of their parts: the
// groove with its arrows, and the slider. Every move through the collection moves the key list's
// slider, and painting a scroll bar anew (gradients, frames, one-pixel lines the full height of
// the bar) took a fifth of the processor time of each step. A bar that is pressed or under the
// mouse is painted directly.
class ScrollBarCache : public QProxyStyle {
  public:
    explicit ScrollBarCache(QStyle* style = nullptr);

    void drawComplexControl(ComplexControl control, const QStyleOptionComplex* option,
                            QPainter* painter, const QWidget* widget = nullptr) const override;

    // How many pictures of parts were painted rather than taken from the cache.
    int partsPainted() const { return partsPainted_; }

  private:
    template <typename Paint>
    QPixmap CachedPart(const QString& key, QSize size, qreal ratio, Paint paint) const;

    mutable int partsPainted_ = 0;
};

}  // namespace forms
