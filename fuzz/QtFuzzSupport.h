// Targets that need Qt's GUI classes (fonts, images) start one offscreen application, once.
#pragma once

#include <QGuiApplication>

// The font configuration library caches what it looks up (fallback fonts for new characters
// too) for the life of the process; those caches are not leaks of ours.
extern "C" const char* __lsan_default_suppressions() {
    return "leak:libfontconfig\n";
}

namespace qtfuzz {

inline void StartApplication() {
    static int argc = 1;
    static char name[] = "fuzz";
    static char* argv[] = {name, nullptr};
    if (QGuiApplication::instance()) return;
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    static QGuiApplication* app = new QGuiApplication(argc, argv);
    (void)app;
}

}  // namespace qtfuzz
