/*
 * Replays a styled primitive from a stored picture when the pixels beneath it match the stored
 * ones, and otherwise lets the base style paint it. Draw first checks that the target can be read
 * back as an image, then looks up a key built from the option, painter and image format. A key
 * holds one before/after pair, so a changed backdrop replaces the pair once the whole area has
 * been painted.
 */
#include "BackdropCache.h"

#include <QPaintEngine>
#include <QPainter>
#include <QStyleOption>

#include "style/StyleShortcuts.h"

namespace style {
namespace {

// Enough for the few frames a window shows in their few states.
constexpr std::size_t kPicturesKept = 16;

// The image the painter paints straight into, if it does.
const QImage* TargetImage(QPainter& painter) {
    QPaintEngine* engine = painter.paintEngine();
    QPaintDevice* device = engine ? engine->paintDevice() : nullptr;
    if (!device || device->devType() != QInternal::Image) return nullptr;
    return static_cast<const QImage*>(device);
}

// Whether the painter lets every pixel of `area` (in the image) through.
bool WholeAreaPainted(QPainter& painter, const QRect& logical, const QRect& area) {
    const QRegion system = painter.paintEngine()->systemClip();
    // An empty system clip means there is none, so only a non-empty one can cut off part of the
    // area.
    if (!system.isEmpty() && !(QRegion(area) - system).isEmpty()) return false;
    return !painter.hasClipping() || (QRegion(logical) - painter.clipRegion()).isEmpty();
}

// What else a frame's option tells the style.
std::pair<int, int> FrameParts(const QStyleOption& option) {
    const auto* frame = qstyleoption_cast<const QStyleOptionFrame*>(&option);
    if (!frame) return {-1, -1};
    // Packs two numbers into one: line width 1 and mid-line width 0 give 1024, distinct from 0 and
    // 1, which give 1.
    return {frame->lineWidth * 1024 + frame->midLineWidth,
            int(frame->features) * 64 + int(frame->frameShape)};
}

}  // namespace

void BackdropCache::Draw(const QStyle& base, QStyle::PrimitiveElement element,
                         const QStyleOption& option, QPainter& painter, const QWidget* widget) {
    const QImage* target = TargetImage(painter);
    const QRect area = painter.deviceTransform().mapRect(option.rect);
    if (!target || !PaintsPlainly(painter) || option.rect.isEmpty() ||
        !target->rect().contains(area)) {
        base.drawPrimitive(element, &option, &painter, widget);
        return;
    }
    const auto [widths, shape] = FrameParts(option);
    const Key key{int(element),
                  option.rect.width(),
                  option.rect.height(),
                  std::uint32_t(option.state),
                  option.palette.cacheKey(),
                  int(option.direction),
                  int(painter.renderHints()),
                  int(target->format()),
                  widths,
                  shape};
    // Must be copied before the style paints, since afterwards the old pixels are gone.
    const QImage before = target->copy(area);
    const auto kept = pictures_.find(key);
    if (kept != pictures_.end() && kept->second.before == before) {
        painter.save();
        // The stored result already includes the backdrop, so it replaces the pixels; blending it
        // would apply translucent parts twice.
        painter.setCompositionMode(QPainter::CompositionMode_Source);
        painter.drawImage(option.rect.topLeft(), kept->second.after);
        painter.restore();
        ++reused_;
        return;
    }
    base.drawPrimitive(element, &option, &painter, widget);
    // A clipped result would lack part of the frame, and a later unclipped draw would show the
    // gap.
    if (!WholeAreaPainted(painter, option.rect, area)) return;
    // A seventeenth key empties the whole map first; refreshing an existing key does not.
    if (pictures_.size() >= kPicturesKept && kept == pictures_.end()) pictures_.clear();
    pictures_[key] = Picture{before, target->copy(area)};
}

}  // namespace style
