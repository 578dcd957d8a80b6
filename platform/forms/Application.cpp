#include "forms/Application.h"

#include <QStyle>
#include <QStyleFactory>

#include "forms/ApplicationTitle.h"
#include "forms/Guard.h"
#include "forms/PlatformChoice.h"
#include "style/AppStyle.h"

namespace forms {

namespace detail {

ProgramNameOnly::ProgramNameOnly(char** given) {
    // Runs before Qt's application object picks its window platform.
    ChoosePlatform();
    static char unnamed[] = "";
    argv[0] = given && given[0] ? given[0] : unnamed;
    argv[1] = nullptr;
}

}  // namespace detail

Application::Application(int& /*argc*/, char** argv, Dialogs& dialogs)
    : detail::ProgramNameOnly(argv),
      QApplication(detail::ProgramNameOnly::argc, detail::ProgramNameOnly::argv),
      dialogs_(&dialogs) {
    // The desktop's own style, with the scroll bars painted from pictures of their parts.
    if (QStyle* own = QStyleFactory::create(style()->name())) setStyle(new style::AppStyle(own));
}

bool Application::notify(QObject* receiver, QEvent* event) {
    bool handled = false;
    Guard(*dialogs_, [&] { handled = QApplication::notify(receiver, event); });
    return handled;
}

QString Application::Title() const {
    return ApplicationTitle();
}

}  // namespace forms
