// The main of every test binary that runs Qt code: the tests run inside an application object, as
// the programs' code does, with the registry moved to a temporary folder (loading the engine may
// register it, and tests never touch the user's registry).
//   ZB_TEST_GUI_ONLY      a GUI application without widgets (pictures, reports: fonts, layout)
//   ZB_TEST_CZECH_LOCALE  the users' locale, for the dates and times that reports print
#include <gtest/gtest.h>

#include <QLocale>
#include <QTemporaryDir>

#ifdef ZB_TEST_GUI_ONLY
#include <QGuiApplication>
#else
#include "forms/Application.h"
#include "forms/QtDialogs.h"
#endif

int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    // Listing the tests (ctest's discovery) needs no display.
    if (GTEST_FLAG_GET(list_tests)) return RUN_ALL_TESTS();
    QTemporaryDir home;
    if (!home.isValid()) return 1;
    qputenv("XDG_DATA_HOME", home.path().toUtf8());
#ifdef ZB_TEST_GUI_ONLY
    QGuiApplication app(argc, argv);
#else
    forms::QtDialogs dialogs;
    forms::Application app(argc, argv, dialogs);
#endif
#ifdef ZB_TEST_CZECH_LOCALE
    QLocale::setDefault(QLocale(QLocale::Czech, QLocale::CzechRepublic));
#endif
    return RUN_ALL_TESTS();
}
