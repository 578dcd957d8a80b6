// What the application's painting shortcuts need in order to give the style's very pixels.
#pragma once

#include <QPainter>
#include <QStyle>
#include <cstring>

namespace style {

// The shortcuts reproduce what Fusion paints; another style paints for itself.
inline bool IsFusion(const QStyle& style) {
    return std::strcmp(style.metaObject()->className(), "QFusionStyle") == 0;
}

// A painter that puts pixels straight where they are drawn: not turned or scaled (a device pixel
// ratio of 1), not faded, blending as usual.
inline bool PaintsPlainly(const QPainter& painter) {
    return painter.deviceTransform().type() <= QTransform::TxTranslate &&
           painter.opacity() == 1.0 &&
           painter.compositionMode() == QPainter::CompositionMode_SourceOver;
}

}  // namespace style
