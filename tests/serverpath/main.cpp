#include <gtest/gtest.h>

#include "forms/Application.h"
#include "forms/QtDialogs.h"

int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    // Listing the tests (ctest's discovery) needs no display.
    if (GTEST_FLAG_GET(list_tests)) return RUN_ALL_TESTS();
    forms::QtDialogs dialogs;
    forms::Application app(argc, argv, dialogs);
    return RUN_ALL_TESTS();
}
