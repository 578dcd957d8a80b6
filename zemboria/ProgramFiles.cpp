#include "ProgramFiles.h"

#include <unistd.h>

#include <QCoreApplication>
#include <QFile>
#include <QStandardPaths>

namespace zemboria {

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
    ProgramFiles files{QCoreApplication::applicationFilePath()};
    const QByteArray folder = QFile::encodeName(files.folder());
    if (::access(folder.constData(), W_OK) != 0) {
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
