// Pictures of a primitive that the style draws over what is already there, kept with the pixels
// it was drawn over.
//
// The search box is repainted whole on every key press, and Fusion draws its rounded, antialiased
// frame anew each time: a third of a million instructions, a twentieth of a key search step. The
// frame blends into the pixels beneath it, so a picture of it alone would not give the same
// pixels; what is kept is the area before and after the style drew, and it is used only when
// the area holds the very same pixels again. The style draws each pixel from its own old value,
// so the same area before gives the same area after, also where a clip lets only part through.
#pragma once

#include <QImage>
#include <QRect>
#include <QStyle>
#include <cstdint>
#include <map>
#include <tuple>

class QPainter;
class QStyleOption;
class QWidget;

namespace style {

class BackdropCache {
  public:
    // Draws `element` as `base` draws it: from a kept picture when the painter paints straight
    // into an image that holds the same pixels as last time, otherwise by the style, keeping the
    // result when the whole area was painted.
    void Draw(const QStyle& base, QStyle::PrimitiveElement element, const QStyleOption& option,
              QPainter& painter, const QWidget* widget);

    // How many times a kept picture was drawn.
    int reused() const { return reused_; }

  private:
    using Key = std::tuple<int, int, int, std::uint32_t, std::int64_t, int, int, int, int, int>;
    struct Picture {
        QImage before;
        QImage after;
    };

    std::map<Key, Picture> pictures_;
    int reused_ = 0;
};

}  // namespace style
