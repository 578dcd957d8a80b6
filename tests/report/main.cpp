// Runs the report tests inside a GUI application object (fonts, text layout), with the registry
// moved to a temporary folder: loading the engine may register it.
#include <gtest/gtest.h>

#include <QGuiApplication>
#include <QLocale>
#include <QTemporaryDir>

int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    if (GTEST_FLAG_GET(list_tests)) return RUN_ALL_TESTS();
    QTemporaryDir home;
    if (!home.isValid()) return 1;
    qputenv("XDG_DATA_HOME", home.path().toUtf8());
    QGuiApplication app(argc, argv);
    // The users' locale, for the dates and times the reports print.
    QLocale::setDefault(QLocale(QLocale::Czech, QLocale::CzechRepublic));
    return RUN_ALL_TESTS();
}
