// Windows on screens of any size: the fitting rule as a table, then on the real windows (the
// offscreen screen is 800 x 600).
#include <QApplication>
#include <QScreen>
#include <QTimer>

#include "EditorFixture.h"
#include "forms/ScreenFit.h"
#include "profile/ProfileFile.h"
#include "report/PreviewWindow.h"

namespace {

// One row of the table. With keepPosition a window that is too large is made smaller where it
// stands; without it the window is moved and keeps its size as long as the screen can hold it.
struct FitCase {
    const char* name;
    QRect frame;
    bool keepPosition;
    QList<QRect> screens;
    QRect expected;
};

const QRect kScale2{0, 0, 640, 512};  // 1280 x 1024 at twice the size
const QRect kSmall{0, 0, 1024, 768};

}  // namespace

TEST(FitFrameTest, Cases) {
    // Doubled design size: at (100, 100) on 640 x 512 there is room for 640 - 100 = 540 by 512 -
    // 100 = 412. At (500, 400) there is room for 140 by 112, below the least size, so the window
    // gets 320 x 240 and moves back to 640 - 320 = 320 and 512 - 240 = 272. The dialog without
    // keepPosition moves to 640 - 467 = 173. Off both screens, the second gives 1024 + 1280 - 552
    // = 1752 and 1024 - 642 = 382.
    const FitCase cases[] = {
        {"fits: stays", {100, 100, 552, 642}, true, {kSmall}, {100, 100, 552, 642}},
        {"fits, other window: stays", {356, 125, 467, 257}, false, {kSmall}, {356, 125, 467, 257}},
        {"design size doubled, saved position: smaller, in place",
         {100, 100, 552, 642},
         true,
         {kScale2},
         {100, 100, 540, 412}},
        {"no room for the least size: back just enough",
         {500, 400, 552, 642},
         true,
         {kScale2},
         {320, 272, 320, 240}},
        {"title bar right of every screen: just inside",
         {5000, 100, 552, 642},
         true,
         {kSmall},
         {472, 100, 552, 642}},
        {"title bar above the screen: just inside",
         {100, -3000, 552, 642},
         true,
         {kSmall},
         {100, 0, 552, 642}},
        {"title bar partly above: just inside",
         {100, -5, 552, 642},
         true,
         {kSmall},
         {100, 0, 552, 642}},
        {"a grip of the title bar on screen: stays",
         {-500, 100, 552, 642},
         true,
         {kSmall},
         {-500, 100, 552, 642}},
        {"second screen holds it: stays",
         {1200, 50, 552, 642},
         true,
         {kSmall, {1024, 0, 1280, 1024}},
         {1200, 50, 552, 642}},
        {"off both: the nearest screen",
         {3000, 2000, 552, 642},
         true,
         {kSmall, {1024, 0, 1280, 1024}},
         {1752, 382, 552, 642}},
        {"dialog at its design place past the edge: moved in",
         {356, 125, 467, 257},
         false,
         {kScale2},
         {173, 125, 467, 257}},
        {"taller than the screen: as tall as it",
         {112, -66, 800, 900},
         false,
         {kSmall},
         {112, 0, 800, 768}},
    };
    for (const FitCase& c : cases) {
        SCOPED_TRACE(c.name);
        forms::FitRequest request;
        request.frame = c.frame;
        // The same least size and title bar height serve all rows, so the expected values of the
        // table depend on these two lines.
        request.minimum = QSize(320, 240);
        request.titleBar = 20;
        request.keepPosition = c.keepPosition;
        EXPECT_EQ(forms::FitFrame(request, c.screens), c.expected);
    }
}

class ScreenFitTest : public EditorTest {
  protected:
    // QRect::right() is left + width - 1. Both sides of the comparisons below use it, so the edges
    // match exactly.
    QRect Screen() const { return QGuiApplication::primaryScreen()->availableGeometry(); }
};

TEST_F(ScreenFitTest, SavedPositionOffTheScreenIsMovedInsideAndTheActualOneWrittenBack) {
    WriteFile(settingsFile(), "[Form]\nTop=-3000\nLeft=5000\n");
    // Made before Start(), so that it is already there when the main window is shown, and kept
    // until the test ends.
    forms::KeepOnScreen keepOnScreen;
    Start();
    const QRect frame = form().frameGeometry();
    EXPECT_TRUE(Screen().contains(frame))
        << frame.x() << "," << frame.y() << " " << frame.width() << "x" << frame.height();
    // The saved place is too high and too far right, so the smallest move inside ends at the top
    // edge and the right edge.
    EXPECT_EQ(frame.top(), Screen().top());
    EXPECT_EQ(frame.right(), Screen().right());
    // The settings keep their form: the window's position, as it is, when it closes.
    form().FormClose();
    // Opened after FormClose() to read what was written. The default -1 would show up if a value
    // were not there.
    profile::ProfileFile ini(settingsFile().toStdString());
    EXPECT_EQ(ini.ReadInteger("Form", "Top", -1), form().y());
    EXPECT_EQ(ini.ReadInteger("Form", "Left", -1), form().x());
}

TEST_F(ScreenFitTest, DialogsAtTheirDesignPlacesOpenOnTheScreen) {
    forms::KeepOnScreen keepOnScreen;
    Start();
    // The help window's design place runs past the right edge of an 800 pixel wide screen.
    form4().move(600, 151);
    bool shown = false;
    // Pomoc2Click() does not return while the help window is open. The checks are queued
    // beforehand, run in its event loop, and end it with done().
    QTimer::singleShot(0, [&] {
        shown = form4().isVisible();
        EXPECT_TRUE(Screen().contains(form4().frameGeometry()));
        EXPECT_EQ(form4().frameGeometry().right(), Screen().right()) << "only as far as it must";
        form4().done(1);
    });
    form().Pomoc2Click();
    // Without this the test would pass even if the window had not been visible when the timer ran.
    EXPECT_TRUE(shown);
}

TEST_F(ScreenFitTest, PreviewOpensAtMostTheScreensSize) {
    Start();
    bool shown = false;
    // The preview is created inside TlacLenKluce() and the test gets no pointer to it. The timer
    // looks through the top-level windows until it appears.
    QTimer poll;
    poll.setInterval(5);
    QObject::connect(&poll, &QTimer::timeout, [&] {
        for (QWidget* w : QApplication::topLevelWidgets()) {
            auto* preview = qobject_cast<report::PreviewWindow*>(w);
            // Once one preview has been handled, a further pass must not count or close another.
            if (!preview || !preview->isVisible() || shown) continue;
            shown = true;
            poll.stop();
            EXPECT_LE(preview->frameGeometry().height(), Screen().height());
            EXPECT_LE(preview->frameGeometry().width(), Screen().width());
            // Closes the preview, so that the blocked call below can return.
            preview->accept();
        }
    });
    poll.start();
    form().TlacLenKluce();
    EXPECT_TRUE(shown);
}
