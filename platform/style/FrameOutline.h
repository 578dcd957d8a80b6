// Fusion's frame around lists and text views, drawn as four filled lines.
//
// Fusion strokes the one-pixel rectangle with its pen, which the rasterizer draws pixel by pixel:
// about a third of a million instructions for the frame of the key list, each time any strip of it
// is repainted, as when the layout rule moves the picture and the description beside it. The
// colour is taken from a few pixels the style itself paints, so the pixels are the style's own;
// it is kept for the palette and state it was found for.
#pragma once

#include <QRgb>
#include <map>
#include <optional>
#include <tuple>

class QPainter;
class QStyle;
class QStyleOption;
class QWidget;

namespace style {

class FrameOutline {
  public:
    // Draws QStyle::PE_Frame as `base` draws it, where that is a plain outline in one opaque
    // colour and the painter does nothing unusual; returns false, having drawn nothing, otherwise.
    bool Draw(const QStyle& base, const QStyleOption& option, QPainter& painter,
              const QWidget* widget);

    // How many frames were drawn as filled lines.
    int filled() const { return filled_; }

  private:
    std::optional<QRgb> Colour(const QStyle& base, const QStyleOption& option,
                               const QWidget* widget);

    // Palette, state, direction, and whether the option is a frame's.
    using Key = std::tuple<qint64, unsigned, int, bool>;
    std::map<Key, std::optional<QRgb>> colours_;
    int filled_ = 0;
};

}  // namespace style
