// The application object: Qt's application with the last-resort guard. Handlers are connected
// through Guard; if an exception still reaches Qt's event delivery, notify() stops it there and
// shows the error box, and the message loop goes on.
#pragma once

#include <QApplication>

#include "forms/Dialogs.h"

namespace forms {

namespace detail {

// The programs take no command-line arguments, so Qt is given the program's name alone: its own
// options (-style, -stylesheet, -qwindowtitle, -reverse, ...) would change the windows. It also
// chooses the window platform (PlatformChoice.h) before Qt starts.
struct ProgramNameOnly {
    explicit ProgramNameOnly(char** argv);
    int argc = 1;
    char* argv[2];
};

}  // namespace detail

class Application : private detail::ProgramNameOnly, public QApplication {
  public:
    // `dialogs` shows the error box for exceptions that reach the event delivery; it must outlive
    // the application object. The arguments after the program's name are not read.
    Application(int& argc, char** argv, Dialogs& dialogs);

    bool notify(QObject* receiver, QEvent* event) override;

    // Replaces the service that shows the last-resort error box (tests install a scripted one).
    void SetDialogs(Dialogs& dialogs) { dialogs_ = &dialogs; }

    // The application title of the running program (forms::ApplicationTitle()).
    QString Title() const;

  private:
    Dialogs* dialogs_;
};

}  // namespace forms
