#pragma once

#include <QProxyStyle>

#include "style/BackdropCache.h"
#include "style/FrameOutline.h"

namespace style {

// The application's style: the desktop's own, with the frames of lists and text views drawn as
// filled lines (see FrameOutline.h), the frames of line edits kept with what they were drawn over
// (see BackdropCache.h), and scroll bars painted from cached pictures of their parts:
// the groove with its arrows, and the slider. Every move through the collection moves the key
// list's slider, and painting a scroll bar anew (gradients, frames, one-pixel lines the full height
// of the bar) took a fifth of the processor time of each step. A bar that is pressed or under the
// mouse is painted directly.
//
// Fusion marks scroll bars as not opaque, so each move of a slider first repaints what lies behind
// the bar (the frame of the list around it, a tenth of a step's painting). Where Fusion paints
// every pixel of the bar after all, the bar is marked opaque again.
class AppStyle : public QProxyStyle {
  public:
    explicit AppStyle(QStyle* style = nullptr);

    void polish(QWidget* widget) override;
    using QProxyStyle::polish;

    void drawPrimitive(PrimitiveElement element, const QStyleOption* option, QPainter* painter,
                       const QWidget* widget = nullptr) const override;
    void drawComplexControl(ComplexControl control, const QStyleOptionComplex* option,
                            QPainter* painter, const QWidget* widget = nullptr) const override;

    // How many pictures of parts were painted rather than taken from the cache.
    int partsPainted() const { return partsPainted_; }
    // How many frames were drawn as filled lines.
    int framesFilled() const { return frames_.filled(); }
    // How many line edit frames were drawn from kept pictures.
    int lineEditFramesReused() const { return lineEditFrames_.reused(); }

  private:
    template <typename Paint>
    QPixmap CachedPart(const QString& key, QSize size, qreal ratio, Paint paint) const;

    mutable int partsPainted_ = 0;
    mutable FrameOutline frames_;
    mutable BackdropCache lineEditFrames_;
};

}  // namespace style
