#include "GuiApplication.h"

#include <cstdio>

namespace cdstool {

std::unique_ptr<QGuiApplication> StartGuiApplication() {
    if (QGuiApplication::instance()) return nullptr;
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    static int argc = 1;
    static char name[] = "cdstool";
    static char* argv[] = {name, nullptr};
    // Qt's notes about the desktop session (no runtime folder, no fonts configured) mean nothing
    // to a command-line user; only its errors are shown.
    qInstallMessageHandler([](QtMsgType type, const QMessageLogContext&, const QString& message) {
        if (type == QtCriticalMsg || type == QtFatalMsg)
            std::fprintf(stderr, "cdstool: %s\n", message.toLocal8Bit().constData());
    });
    return std::make_unique<QGuiApplication>(argc, argv);
}

}  // namespace cdstool
