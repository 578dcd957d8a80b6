/*
 * Checks forms::PreferredPlatform against a table of environments, each paired with the platform
 * name it must give or with nullopt for no preference. "xcb" is expected only where there is a
 * sign of Wayland, a DISPLAY that is not empty and no choice by the user.
 */
#include <gtest/gtest.h>

#include "forms/PlatformChoice.h"

namespace forms {
namespace {

struct Case {
    const char* what;
    // The rows fill this by position: the user's choice, the Wayland display, the X display, the
    // session type.
    PlatformEnvironment environment;
    std::optional<std::string> expected;
};

TEST(PlatformChoice, WaylandRunsThroughItsXServerUnlessTheUserChose) {
    const Case cases[] = {
        {"plain X session", {std::nullopt, std::nullopt, ":0", "x11"}, std::nullopt},
        {"Wayland with XWayland", {std::nullopt, "wayland-0", ":0", "wayland"}, "xcb"},
        {"Wayland display only named", {std::nullopt, "wayland-0", ":1", std::nullopt}, "xcb"},
        {"Wayland session type only", {std::nullopt, std::nullopt, ":0", "wayland"}, "xcb"},
        {"Wayland without an X server",
         {std::nullopt, "wayland-0", std::nullopt, "wayland"},
         std::nullopt},
        {"Wayland with an empty DISPLAY", {std::nullopt, "wayland-0", "", "wayland"}, std::nullopt},
        {"the user chose Wayland", {"wayland", "wayland-0", ":0", "wayland"}, std::nullopt},
        {"the user chose offscreen", {"offscreen", "wayland-0", ":0", "wayland"}, std::nullopt},
        {"an empty choice is no choice", {"", "wayland-0", ":0", "wayland"}, "xcb"},
        {"no display at all", {}, std::nullopt},
    };
    for (const Case& c : cases) EXPECT_EQ(PreferredPlatform(c.environment), c.expected) << c.what;
}

}  // namespace
}  // namespace forms
