#include "AppStyle.h"

#include <QImage>
#include <QPainter>
#include <QPixmap>
#include <QPixmapCache>
#include <QScrollBar>
#include <QStyleOptionSlider>

#include "style/StyleShortcuts.h"

namespace style {
namespace {

constexpr int kOutline = 2;

// Everything the painting of a part may depend on, apart from where the slider stands. Built on
// every paint of a scroll bar, so in one buffer rather than through a chain of arg() copies.
QString PartKey(const char* part, const QStyleOptionSlider& option, QSize size, qreal ratio) {
    QString key;
    key.reserve(96);
    key += QLatin1String("zb-scrollbar-");
    key += QLatin1String(part);
    const qint64 numbers[] = {size.width(),
                              size.height(),
                              int(option.orientation),
                              qint64(uint(option.state)),
                              qint64(uint(option.subControls)),
                              option.palette.cacheKey(),
                              option.sliderValue == option.minimum,
                              option.sliderValue == option.maximum,
                              int(option.direction)};
    for (const qint64 number : numbers) {
        key += u'-';
        key += QString::number(number);
    }
    key += u'-';
    key += QString::number(ratio);
    return key;
}

// A picture with no transparent pixel is kept without alpha: drawing it is then a copy rather than
// a blend, and gives the same pixels.
QPixmap WithoutAlphaIfOpaque(const QPixmap& picture) {
    const QImage image = picture.toImage().convertToFormat(QImage::Format_ARGB32_Premultiplied);
    for (int y = 0; y < image.height(); ++y) {
        const auto* line = reinterpret_cast<const QRgb*>(image.constScanLine(y));
        for (int x = 0; x < image.width(); ++x)
            if (qAlpha(line[x]) != 255) return picture;
    }
    QPixmap opaque = QPixmap::fromImage(image.convertToFormat(QImage::Format_RGB32));
    opaque.setDevicePixelRatio(picture.devicePixelRatio());
    return opaque;
}

bool Cacheable(const QStyleOptionSlider& option, const QPainter& painter) {
    const auto live = QStyle::State_Sunken | QStyle::State_MouseOver | QStyle::State_HasFocus;
    return option.activeSubControls == QStyle::SC_None && !(option.state & live) &&
           painter.transform().type() <= QTransform::TxTranslate && !option.rect.isEmpty();
}

// Fusion fills a bar's whole rectangle with its groove, in shades of the button colour, before it
// paints the rest; a bar that fades in and out shows what lies behind it.
bool PaintsEveryPixel(const QStyle& base, const QScrollBar& bar) {
    if (!IsFusion(base)) return false;
    if (base.styleHint(QStyle::SH_ScrollBar_Transient, nullptr, &bar)) return false;
    for (const auto group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled})
        if (bar.palette().color(group, QPalette::Button).alpha() != 255) return false;
    return true;
}

// A palette set after the bar was polished may make it see-through: it is then no longer marked
// opaque, and what lies behind it is painted again.
void KeepOpaqueTrue(const QStyle& base, const QWidget* widget) {
    auto* bar = qobject_cast<QScrollBar*>(const_cast<QWidget*>(widget));
    if (!bar || !bar->testAttribute(Qt::WA_OpaquePaintEvent) || PaintsEveryPixel(base, *bar))
        return;
    bar->setAttribute(Qt::WA_OpaquePaintEvent, false);
    if (QWidget* parent = bar->parentWidget()) parent->update(bar->geometry());
}

}  // namespace

AppStyle::AppStyle(QStyle* style) : QProxyStyle(style) {}

void AppStyle::polish(QWidget* widget) {
    QProxyStyle::polish(widget);
    auto* bar = qobject_cast<QScrollBar*>(widget);
    if (bar && PaintsEveryPixel(*baseStyle(), *bar)) bar->setAttribute(Qt::WA_OpaquePaintEvent);
}

// The part drawn by `paint` into a transparent picture of `size`, taken from the cache if there.
template <typename Paint>
QPixmap AppStyle::CachedPart(const QString& key, QSize size, qreal ratio, Paint paint) const {
    QPixmap picture;
    if (QPixmapCache::find(key, &picture)) return picture;
    ++partsPainted_;
    picture = QPixmap(size * ratio);
    picture.setDevicePixelRatio(ratio);
    picture.fill(Qt::transparent);
    {
        QPainter p(&picture);
        paint(p);
    }
    picture = WithoutAlphaIfOpaque(picture);
    QPixmapCache::insert(key, picture);
    return picture;
}

void AppStyle::drawPrimitive(PrimitiveElement element, const QStyleOption* option,
                             QPainter* painter, const QWidget* widget) const {
    if (element == PE_Frame && option && painter &&
        frames_.Draw(*baseStyle(), *option, *painter, widget))
        return;
    if (element == PE_FrameLineEdit && option && painter && IsFusion(*baseStyle())) {
        lineEditFrames_.Draw(*baseStyle(), element, *option, *painter, widget);
        return;
    }
    QProxyStyle::drawPrimitive(element, option, painter, widget);
}

void AppStyle::drawComplexControl(ComplexControl control, const QStyleOptionComplex* option,
                                  QPainter* painter, const QWidget* widget) const {
    const auto* bar = qstyleoption_cast<const QStyleOptionSlider*>(option);
    if (control == CC_ScrollBar) KeepOpaqueTrue(*baseStyle(), widget);
    if (control != CC_ScrollBar || !bar || !painter || !Cacheable(*bar, *painter)) {
        QProxyStyle::drawComplexControl(control, option, painter, widget);
        return;
    }
    const qreal ratio = painter->device() ? painter->device()->devicePixelRatio() : 1.0;
    const QRect whole = bar->rect;
    QStyleOptionSlider slider = *bar;
    slider.subControls = SC_ScrollBarSlider;
    // The style draws the slider's outline just outside its rectangle. Where that meets an arrow
    // button (a slider at either end), the order of painting decides the pixels.
    const QRect where = subControlRect(control, &slider, SC_ScrollBarSlider, widget)
                            .adjusted(-kOutline, -kOutline, kOutline, kOutline)
                            .intersected(whole);
    const bool withSlider = (bar->subControls & SC_ScrollBarSlider) && !where.isEmpty();
    for (const SubControl arrow : {SC_ScrollBarSubLine, SC_ScrollBarAddLine}) {
        if (withSlider && subControlRect(control, &slider, arrow, widget).intersects(where)) {
            // A slider at either end stands in the same place each time: one picture of it all.
            QStyleOptionSlider all = *bar;
            all.rect = QRect(QPoint(0, 0), whole.size());
            const QRect at = where.translated(-whole.topLeft());
            const QString key =
                PartKey("end", all, whole.size(), ratio) + QStringLiteral("-%1,%2,%3,%4")
                                                               .arg(at.x())
                                                               .arg(at.y())
                                                               .arg(at.width())
                                                               .arg(at.height());
            painter->drawPixmap(whole.topLeft(),
                                CachedPart(key, whole.size(), ratio, [&](QPainter& p) {
                                    baseStyle()->drawComplexControl(control, &all, &p, widget);
                                }));
            return;
        }
    }

    QStyleOptionSlider rest = *bar;
    rest.subControls &= ~SC_ScrollBarSlider;
    rest.rect = QRect(QPoint(0, 0), whole.size());
    painter->drawPixmap(whole.topLeft(), CachedPart(PartKey("rest", rest, whole.size(), ratio),
                                                    whole.size(), ratio, [&](QPainter& p) {
                                                        baseStyle()->drawComplexControl(
                                                            control, &rest, &p, widget);
                                                    }));
    if (!withSlider) return;
    painter->drawPixmap(where.topLeft(), CachedPart(PartKey("slider", slider, where.size(), ratio),
                                                    where.size(), ratio, [&](QPainter& p) {
                                                        p.translate(-where.topLeft());
                                                        baseStyle()->drawComplexControl(
                                                            control, &slider, &p, widget);
                                                    }));
}

}  // namespace style
