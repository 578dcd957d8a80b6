// Which of Qt's window platforms the programs run on.
//
// On a Wayland desktop a program may not place its own windows, so the saved position of the
// main window, the find dialog above it and the centred boxes would be lost. Where the desktop
// also offers an X server (XWayland), the programs run through it; a platform that the user
// chose (QT_QPA_PLATFORM) is always kept.
#pragma once

#include <optional>
#include <string>

namespace forms {

struct PlatformEnvironment {
    std::optional<std::string> chosen;          // QT_QPA_PLATFORM
    std::optional<std::string> waylandDisplay;  // WAYLAND_DISPLAY
    std::optional<std::string> x11Display;      // DISPLAY
    std::optional<std::string> sessionType;     // XDG_SESSION_TYPE
};

// The platform to ask Qt for, or nothing to leave Qt's own choice.
std::optional<std::string> PreferredPlatform(const PlatformEnvironment& environment);

// Sets QT_QPA_PLATFORM for this process from its environment, before Qt starts.
void ChoosePlatform();

}  // namespace forms
