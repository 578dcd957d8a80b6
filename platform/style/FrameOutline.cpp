#include "FrameOutline.h"

#include <QImage>
#include <QPainter>
#include <QStyle>
#include <QStyleOption>
#include <QWidget>
#include <optional>

#include "style/StyleShortcuts.h"

namespace style {
namespace {

constexpr int kProbe = 4;
// Enough for the palettes and states of a window's frames.
constexpr std::size_t kColoursKept = 16;

// Fusion's frame, apart from the popup of a combo box, which it draws as a menu.
bool FusionFrame(const QStyle& base, const QWidget* widget) {
    return IsFusion(base) && !(widget && widget->inherits("QComboBoxPrivateContainer"));
}

// The colour `base` paints the frame in, found on a small picture: every pixel of its rim in one
// opaque colour and nothing inside, or no colour.
template <typename Option>
std::optional<QRgb> OutlineColour(const QStyle& base, const Option& option, const QWidget* widget) {
    Option probe = option;
    probe.rect = QRect(0, 0, kProbe, kProbe);
    QImage image(kProbe, kProbe, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    {
        QPainter painter(&image);
        base.drawPrimitive(QStyle::PE_Frame, &probe, &painter, widget);
    }
    const QRgb rim = image.pixel(0, 0);
    if (qAlpha(rim) != 255) return std::nullopt;
    for (int y = 0; y < kProbe; ++y) {
        for (int x = 0; x < kProbe; ++x) {
            const bool onRim = x == 0 || y == 0 || x == kProbe - 1 || y == kProbe - 1;
            if (onRim ? image.pixel(x, y) != rim : qAlpha(image.pixel(x, y)) != 0)
                return std::nullopt;
        }
    }
    return rim;
}

}  // namespace

std::optional<QRgb> FrameOutline::Colour(const QStyle& base, const QStyleOption& option,
                                         const QWidget* widget) {
    const auto* frame = qstyleoption_cast<const QStyleOptionFrame*>(&option);
    const Key key{option.palette.cacheKey(), unsigned(option.state), int(option.direction),
                  frame != nullptr};
    if (const auto kept = colours_.find(key); kept != colours_.end()) return kept->second;
    if (colours_.size() >= kColoursKept) colours_.clear();
    const std::optional<QRgb> colour =
        frame ? OutlineColour(base, *frame, widget) : OutlineColour(base, option, widget);
    colours_.emplace(key, colour);
    return colour;
}

bool FrameOutline::Draw(const QStyle& base, const QStyleOption& option, QPainter& painter,
                        const QWidget* widget) {
    const QRect r = option.rect;
    if (r.width() < kProbe || r.height() < kProbe || !FusionFrame(base, widget) ||
        !PaintsPlainly(painter) || painter.testRenderHint(QPainter::Antialiasing))
        return false;
    const std::optional<QRgb> colour = Colour(base, option, widget);
    if (!colour) return false;
    const QColor c = QColor::fromRgb(*colour);
    painter.fillRect(QRect(r.left(), r.top(), r.width(), 1), c);
    painter.fillRect(QRect(r.left(), r.bottom(), r.width(), 1), c);
    painter.fillRect(QRect(r.left(), r.top() + 1, 1, r.height() - 2), c);
    painter.fillRect(QRect(r.right(), r.top() + 1, 1, r.height() - 2), c);
    ++filled_;
    return true;
}

}  // namespace style
