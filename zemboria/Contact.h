#pragma once

// The author's contact address, opened by a click on the main window's banner.
inline constexpr const char* kContactMailto = "mailto:zemboria.autor@example.org";
