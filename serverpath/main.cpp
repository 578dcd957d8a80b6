// serverpath: repoints the data engine's registration at the MIDAS.DLL beside this program.
#include <QCoreApplication>
#include <QGuiApplication>
#include <QScreen>

#include "forms/Application.h"
#include "forms/QtDialogs.h"
#include "registry/Registry.h"
#include "ufrmServerpath.h"

namespace {

// Centred on the screen by the window's outer size.
void CentreOnScreen(QWidget& window) {
    constexpr QSize kOuterSize(439, 165);
    const QRect screen = QGuiApplication::primaryScreen()->geometry();
    window.move(screen.x() + (screen.width() - kOuterSize.width()) / 2,
                screen.y() + (screen.height() - kOuterSize.height()) / 2);
}

}  // namespace

int main(int argc, char** argv) {
    forms::QtDialogs dialogs;
    forms::Application app(argc, argv, dialogs);
    TfrmServerpath frmServerpath(dialogs, registry::Registry::DefaultRoot(),
                                 [] { return QCoreApplication::applicationFilePath(); });
    CentreOnScreen(frmServerpath);
    frmServerpath.show();
    frmServerpath.activateWindow();
    return app.exec();
}
