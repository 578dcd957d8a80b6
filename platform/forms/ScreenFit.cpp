#include "forms/ScreenFit.h"

#include <QApplication>
#include <QEvent>
#include <QMainWindow>
#include <QScreen>
#include <QStyle>
#include <QWidget>
#include <algorithm>

namespace forms {

namespace {

// How much of the title bar must show for the window to be grabbed and moved.
constexpr int kGrip = 48;
// The least that the saved-position rule shrinks a window to, where it sets no minimum itself.
constexpr QSize kSmallestWindow{320, 240};

int Distance(const QRect& a, const QRect& b) {
    const int dx = std::max({0, b.left() - a.right(), a.left() - b.right()});
    const int dy = std::max({0, b.top() - a.bottom(), a.top() - b.bottom()});
    return dx + dy;
}

int Clamp(int value, int low, int high) {
    return high < low ? low : std::clamp(value, low, high);
}

// The title bar's decorations, measured once the window manager has framed the window, estimated
// before.
QMargins FrameOf(const QWidget& window) {
    const QRect frame = window.frameGeometry();
    const QRect client = window.geometry();
    QMargins margins(client.left() - frame.left(), client.top() - frame.top(),
                     frame.right() - client.right(), frame.bottom() - client.bottom());
    return margins;
}

int TitleBarOf(const QWidget& window, const QMargins& margins) {
    if (margins.top() > 0) return margins.top();
    return std::max(1, window.style()->pixelMetric(QStyle::PM_TitleBarHeight));
}

}  // namespace

QRect FitFrame(const FitRequest& request, const QList<QRect>& screens) {
    const QRect frame = request.frame;
    if (screens.isEmpty() || frame.isEmpty()) return frame;
    const QRect titleBar(frame.left(), frame.top(), frame.width(),
                         std::clamp(request.titleBar, 1, frame.height()));
    const int grip = std::min(kGrip, frame.width());

    const QRect* screen = nullptr;
    int best = 0;
    for (const QRect& s : screens) {
        const QRect on = s & titleBar;
        if (on.width() >= grip && on.height() == titleBar.height() && on.width() > best) {
            screen = &s;
            best = on.width();
        }
    }
    const bool titleBarOnScreen = screen != nullptr;
    if (!titleBarOnScreen) {
        screen = &screens.front();
        for (const QRect& s : screens)
            if (Distance(s, titleBar) < Distance(*screen, titleBar)) screen = &s;
    }

    QSize size = frame.size().boundedTo(screen->size());
    QPoint at = frame.topLeft();
    if (request.keepPosition && titleBarOnScreen) {
        const QSize room(screen->right() - at.x() + 1, screen->bottom() - at.y() + 1);
        const QSize least = request.minimum.boundedTo(size);
        size = size.boundedTo(room).expandedTo(least);
        // Only as far back as the window must go to fit; the rest of the position stays.
        if (at.x() + size.width() - 1 > screen->right())
            at.setX(screen->right() - size.width() + 1);
        if (at.y() + size.height() - 1 > screen->bottom())
            at.setY(screen->bottom() - size.height() + 1);
    } else {
        at.setX(Clamp(at.x(), screen->left(), screen->right() - size.width() + 1));
        at.setY(Clamp(at.y(), screen->top(), screen->bottom() - size.height() + 1));
    }
    return QRect(at, size);
}

QList<QRect> AvailableScreens() {
    QList<QRect> areas;
    for (const QScreen* screen : QGuiApplication::screens()) areas << screen->availableGeometry();
    return areas;
}

QSize FitSize(QSize wanted, const QWidget& near) {
    const QWidget& window = *near.window();
    const QScreen* screen = window.screen();
    if (!screen) return wanted;
    const QMargins margins = FrameOf(window);
    const QSize decorations(
        margins.left() + margins.right(),
        std::max(margins.top(), TitleBarOf(window, margins)) + margins.bottom());
    return wanted.boundedTo(screen->availableGeometry().size() - decorations);
}

void FitToScreen(QWidget& window) {
    // The window system gives these their place and size.
    if (window.windowState() & (Qt::WindowMaximized | Qt::WindowFullScreen)) return;
    const QMargins margins = FrameOf(window);
    FitRequest request;
    request.frame = window.frameGeometry();
    request.titleBar = TitleBarOf(window, margins);
    request.keepPosition = qobject_cast<QMainWindow*>(&window) != nullptr;
    QSize decorations = request.frame.size() - window.size();
    // Not framed yet (on X11 the window manager frames a window once it is shown): the title bar
    // it will get stands above the client area, at the window's position.
    if (decorations.isNull() && !(window.windowFlags() & Qt::FramelessWindowHint)) {
        decorations = QSize(0, request.titleBar);
        request.frame.setHeight(request.frame.height() + request.titleBar);
    }
    request.minimum =
        window.minimumSize().expandedTo(kSmallestWindow).boundedTo(window.maximumSize()) +
        decorations;
    const QRect fitted = FitFrame(request, AvailableScreens());
    if (fitted.size() != request.frame.size()) window.resize(fitted.size() - decorations);
    // A top-level window's position is its frame's.
    if (fitted.topLeft() != request.frame.topLeft()) window.move(fitted.topLeft());
}

KeepOnScreen::KeepOnScreen() {
    qApp->installEventFilter(this);
}

KeepOnScreen::~KeepOnScreen() {
    qApp->removeEventFilter(this);
}

bool KeepOnScreen::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() != QEvent::Show || event->spontaneous() || !watched->isWidgetType())
        return false;
    auto* widget = static_cast<QWidget*>(watched);
    const Qt::WindowType type = widget->windowType();
    if (widget->isWindow() && (type == Qt::Window || type == Qt::Dialog || type == Qt::Tool))
        FitToScreen(*widget);
    return false;
}

}  // namespace forms
