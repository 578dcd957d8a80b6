// serverpath: repoints the data engine's registration at the MIDAS.DLL beside this program.
#include <QFile>
#include <QGuiApplication>
#include <QScreen>

#include "files/ExecutableFile.h"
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

// Read afresh on each press, as the folder may have been renamed since the start. Qt's own answer
// is kept from the start and is empty for a path that is not valid UTF-8 or is very long; then
// the engine path would be a bare name, looked up in the current folder.
QString RunningProgramFile() {
    return QFile::decodeName(files::ExecutableFile().c_str());
}

}  // namespace

int main(int argc, char** argv) {
    forms::QtDialogs dialogs;
    forms::Application app(argc, argv, dialogs);
    TfrmServerpath frmServerpath(dialogs, registry::Registry::DefaultRoot(), RunningProgramFile);
    CentreOnScreen(frmServerpath);
    frmServerpath.show();
    frmServerpath.activateWindow();
    return app.exec();
}
