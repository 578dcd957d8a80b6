/*
 * Derives the program's display title from the path of its executable.
 */
#include "forms/ApplicationTitle.h"

#include <QCoreApplication>
#include <QFileInfo>

namespace forms {

QString ApplicationTitle(const QString& programFile) {
    // Without a slash lastIndexOf() gives -1, so mid(0) keeps the whole name.
    QString name = programFile.mid(programFile.lastIndexOf(u'/') + 1);
    if (const qsizetype dot = name.indexOf(u'.'); dot >= 0) name.truncate(dot);
    if (name.isEmpty()) return name;
    return name.left(1) + name.mid(1).toLower();
}

QString ApplicationTitle() {
    return ApplicationTitle(QCoreApplication::applicationFilePath());
}

}  // namespace forms
