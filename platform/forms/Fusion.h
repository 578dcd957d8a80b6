#pragma once

#include <QStyle>
#include <cstring>

namespace forms {

// The application's shortcuts reproduce what Fusion paints; another style paints for itself.
inline bool IsFusion(const QStyle& style) {
    return std::strcmp(style.metaObject()->className(), "QFusionStyle") == 0;
}

}  // namespace forms
