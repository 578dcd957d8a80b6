/*
 * Checks two text rules: how a program's file name becomes the application title, and when an
 * error message gets a closing full stop. Both are tables of input and expected output, with
 * accented letters included.
 */
#include <gtest/gtest.h>

#include "forms/ApplicationTitle.h"
#include "forms/ErrorText.h"

// The folder goes first, so dots in it don't count. A name that starts with its dot leaves an
// empty title.
TEST(ApplicationTitle, NameUpToFirstDotWithLaterLettersLowered) {
    const struct {
        const char* programFile;
        const char* title;
    } cases[] = {
        {"/opt/zemboria/Zemboria.exe", "Zemboria"},
        {"/usr/bin/serverpath", "serverpath"},
        {"/x/SERVERPATH", "Serverpath"},
        {"ZEMBORIA.EXE.BAK", "Zemboria"},
        {"/folder.with.dots/Prog", "Prog"},
        {"/x/.hidden", ""},
        {"/x/ČEŠTINA.bin", "Čeština"},
        {"/x/aBC2D", "abc2d"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(forms::ApplicationTitle(QString::fromUtf8(c.programFile)),
                  QString::fromUtf8(c.title))
            << c.programFile;
}

// Depends on the test executable being called forms_tests.
TEST(ApplicationTitle, OfTheRunningProgramComesFromItsFile) {
    EXPECT_EQ(forms::ApplicationTitle(), QStringLiteral("forms_tests"));
}

// In "path/" the slash is 0x2F, one above the dot's 0x2E, so a stop follows; the dash, 0x2D, gets
// none.
TEST(ErrorText, FullStopOnlyAfterCharactersSortingAfterTheDot) {
    const struct {
        const char* text;
        const char* shown;
    } cases[] = {
        {"Failed to create key A", "Failed to create key A."},
        {"Bitmap image is not valid", "Bitmap image is not valid."},
        {"Done.", "Done."},
        {"Hotovo!", "Hotovo!"},
        {"(x)", "(x)"},
        {"trailing blank ", "trailing blank "},
        {"comma,", "comma,"},
        {"dash-", "dash-"},
        {"path/", "path/."},
        {"error 7", "error 7."},
        {"Invalid data type for ''", "Invalid data type for ''"},
        {"Chyba č", "Chyba č."},
        {"", ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(forms::WithFullStop(QString::fromUtf8(c.text)), QString::fromUtf8(c.shown))
            << c.text;
}
