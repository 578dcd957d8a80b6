// Names derived from the program file: its folder, its settings file.
#pragma once

#include <QString>

namespace zemboria {

// The folder part of a file name: everything up to and including its last "/" ("" when none).
QString FolderPart(const QString& fileName);

// The settings file of a program file: the extension of the file name (not of a folder)
// replaced by ".INI", or ".INI" appended when the name has none.
QString SettingsFileFor(const QString& programFile);

// Where the program runs from. The real program takes it from the running executable; tests
// give a program file in a temporary folder.
struct ProgramFiles {
    QString programFile;  // full name

    QString folder() const { return FolderPart(programFile); }
    QString settingsFile() const { return SettingsFileFor(programFile); }

    static ProgramFiles Running();
};

}  // namespace zemboria
