// Names derived from the program file: its folder, its settings file, the default database folder.
#pragma once

#include <QString>
#include <string>
#include <string_view>

namespace zemboria {

// The folder part of a file name: everything up to and including its last "/" ("" when none).
QString FolderPart(const QString& fileName);

// The settings file of a program file: the extension of the file name (not of a folder)
// replaced by ".INI", or ".INI" appended when the name has none.
QString SettingsFileFor(const QString& programFile);

// File names as the system keeps them: bytes, mostly but not always UTF-8 (a folder named in
// another code page). A byte that is not part of UTF-8 stands in the text as the lone surrogate
// U+DC00 + byte, and goes back to that byte, so every name survives the round trip exactly.
QString NameFromBytes(std::string_view bytes);
std::string NameToBytes(const QString& name);

// Where the program runs from. The real program takes it from the running executable; tests
// give a program file in a temporary folder.
//
// The settings file and the default database folder are beside the program. An installed copy
// lives in a folder its users may not write: then (inUserFolders) the settings file goes into
// userSettingsFolder under the same name and the default database folder is userDataFolder.
// The file that the install rules put into an installed program folder.
inline constexpr char kInstalledMark[] = "zemboria.installed";

struct ProgramFiles {
    ProgramFiles(QString programFile = {}) : programFile(std::move(programFile)) {}

    QString programFile;  // full name
    bool inUserFolders = false;
    QString userSettingsFolder;  // with its trailing "/"
    QString userDataFolder;      // with its trailing "/"
    // Where the dated backups of collection files go ($XDG_DATA_HOME/zemboria/backups/ for the
    // running program); empty: none are kept.
    QString backupFolder;

    QString folder() const { return FolderPart(programFile); }
    QString settingsFile() const;
    // The default of DataPath.
    QString dataFolder() const { return inUserFolders ? userDataFolder : folder(); }

    // The running program, as For() gives it.
    static ProgramFiles Running();

    // The user folders are $XDG_CONFIG_HOME/zemboria/ and $XDG_DATA_HOME/zemboria/. They always
    // serve an installed copy (its folder holds kInstalledMark, so root too leaves the folder of
    // the package alone). Elsewhere they serve only where the program's folder may not be written
    // and holds no settings file that may: a copy used before its folder was locked keeps its
    // settings, and so its database file.
    static ProgramFiles For(const QString& programFile);
};

}  // namespace zemboria
