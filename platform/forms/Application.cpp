#include "forms/Application.h"

#include "forms/ApplicationTitle.h"
#include "forms/Guard.h"

namespace forms {

Application::Application(int& argc, char** argv, Dialogs& dialogs)
    : QApplication(argc, argv), dialogs_(&dialogs) {}

bool Application::notify(QObject* receiver, QEvent* event) {
    bool handled = false;
    Guard(*dialogs_, [&] { handled = QApplication::notify(receiver, event); });
    return handled;
}

QString Application::Title() const {
    return ApplicationTitle();
}

}  // namespace forms
