// The application title: what the program calls itself in the error box and message windows.
#pragma once

#include <QString>

namespace forms {

// The program file's name without its folder, cut at its first dot, every letter after the first
// in lower case: "/opt/z/ZEMBORIA.exe" gives "ZEMBORIA" -> "Zemboria". The first letter stays as
// it is.
QString ApplicationTitle(const QString& programFile);

// The title of the running program, from its executable file.
QString ApplicationTitle();

}  // namespace forms
