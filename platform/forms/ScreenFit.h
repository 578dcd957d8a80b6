// Keeps windows wholly on the screen at any size of screen and any scale, so that a window of the
// design size, doubled, still shows its buttons.
#pragma once

#include <QList>
#include <QObject>
#include <QRect>
#include <QSize>

class QWidget;

namespace forms {

struct FitRequest {
    QRect frame;        // the window's outer frame, screen coordinates
    QSize minimum;      // the smallest outer size the window may be given
    int titleBar = 20;  // height of the title bar at the frame's top
    bool keepPosition = false;
};

// Where `request.frame` goes among `screens` (their available areas):
// * A frame whose title bar lies on no screen (less than a grip of it, or not its whole height)
//   is moved just inside the nearest screen.
// * A frame is never larger than its screen.
// * keepPosition (a position the user saved): the position stays and a frame that runs past the
//   screen's right or bottom edge is made smaller, down to `minimum`; only a frame that still
//   does not fit then moves back.
// * Otherwise the frame moves just inside its screen.
// The screen is the one holding most of the title bar. With no screen the frame stays.
QRect FitFrame(const FitRequest& request, const QList<QRect>& screens);

// The available areas of all screens.
QList<QRect> AvailableScreens();

// `wanted` (a client size) limited so that the window with its frame fits the available area of
// the screen that `near` is on.
QSize FitSize(QSize wanted, const QWidget& near);

// Fits the top-level `window` as it is now (FitFrame). A QMainWindow keeps its position; a
// maximised or full-screen window is left to the window system.
void FitToScreen(QWidget& window);

// While it lives, every top-level window and dialog of the application is fitted each time the
// program shows it.
class KeepOnScreen : public QObject {
  public:
    KeepOnScreen();
    ~KeepOnScreen() override;

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
};

}  // namespace forms
