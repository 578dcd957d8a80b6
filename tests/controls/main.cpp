// Runs the control tests inside the application object, with the registry moved to a temporary
// folder: loading the engine may register it, and tests never touch the user's registry.
#include <gtest/gtest.h>

#include <QTemporaryDir>

#include "forms/Application.h"
#include "forms/QtDialogs.h"

int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    if (GTEST_FLAG_GET(list_tests)) return RUN_ALL_TESTS();
    QTemporaryDir home;
    if (!home.isValid()) return 1;
    qputenv("XDG_DATA_HOME", home.path().toUtf8());
    forms::QtDialogs dialogs;
    forms::Application app(argc, argv, dialogs);
    return RUN_ALL_TESTS();
}
