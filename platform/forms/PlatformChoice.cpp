/*
 * Copies four environment variables into a struct, decides from that struct alone whether to force
 * X11, and writes any decision back for Qt to read.
 */
#include "forms/PlatformChoice.h"

#include <cstdlib>

namespace forms {

namespace {

bool Given(const std::optional<std::string>& value) {
    return value && !value->empty();
}

std::optional<std::string> Variable(const char* name) {
    const char* value = std::getenv(name);
    if (!value) return std::nullopt;
    return std::string(value);
}

}  // namespace

std::optional<std::string> PreferredPlatform(const PlatformEnvironment& environment) {
    if (Given(environment.chosen)) return std::nullopt;
    // Either sign of Wayland is enough, but without a non-empty DISPLAY nothing is forced.
    const bool wayland = Given(environment.waylandDisplay) || environment.sessionType == "wayland";
    if (wayland && Given(environment.x11Display)) return std::string("xcb");
    return std::nullopt;
}

void ChoosePlatform() {
    const PlatformEnvironment environment{Variable("QT_QPA_PLATFORM"), Variable("WAYLAND_DISPLAY"),
                                          Variable("DISPLAY"), Variable("XDG_SESSION_TYPE")};
    // The final 1 overwrites: a variable set but empty counts as not chosen and would otherwise
    // stay empty.
    if (const auto platform = PreferredPlatform(environment))
        ::setenv("QT_QPA_PLATFORM", platform->c_str(), 1);
}

}  // namespace forms
