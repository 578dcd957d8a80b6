#include "ProgramFiles.h"

#include <unistd.h>

#include <QCoreApplication>
#include <QFile>
#include <QStandardPaths>

namespace zemboria {
namespace {

bool MayWrite(const QString& name) {
    return ::access(QFile::encodeName(name).constData(), W_OK) == 0;
}

}  // namespace

QString FolderPart(const QString& fileName) {
    return fileName.left(fileName.lastIndexOf(u'/') + 1);
}

QString SettingsFileFor(const QString& programFile) {
    const qsizetype nameStart = programFile.lastIndexOf(u'/') + 1;
    const qsizetype dot = programFile.lastIndexOf(u'.');
    const QString stem = dot >= nameStart ? programFile.left(dot) : programFile;
    return stem + QStringLiteral(".INI");
}

QString ProgramFiles::settingsFile() const {
    const QString besideProgram = SettingsFileFor(programFile);
    if (!inUserFolders) return besideProgram;
    return userSettingsFolder + besideProgram.mid(besideProgram.lastIndexOf(u'/') + 1);
}

ProgramFiles ProgramFiles::Running() {
    ProgramFiles files = For(QCoreApplication::applicationFilePath());
    files.backupFolder = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) +
                         QStringLiteral("/zemboria/backups/");
    return files;
}

ProgramFiles ProgramFiles::For(const QString& programFile) {
    ProgramFiles files{programFile};
    if (!MayWrite(files.folder()) && !MayWrite(SettingsFileFor(programFile))) {
        files.inUserFolders = true;
        const QString app = QStringLiteral("/zemboria/");
        files.userSettingsFolder =
            QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) + app;
        files.userDataFolder =
            QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) + app;
    }
    return files;
}

}  // namespace zemboria
