#include "ProgramFiles.h"

#include <QCoreApplication>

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

ProgramFiles ProgramFiles::Running() {
    return {QCoreApplication::applicationFilePath()};
}

}  // namespace zemboria
