#include "forms/FileDialog.h"

#include <QDir>
#include <QFileInfo>

namespace forms {

std::optional<QString> FileDialog::Execute(Dialogs& dialogs, QWidget* owner, FileMust must) {
    FileRequest request;
    request.folder = initialDir;
    // Only the name is proposed, so that the dialog opens in the folder asked for.
    request.fileName = NameOf(fileName_);
    request.filter = filter;
    request.defaultExt = defaultExt;
    request.must = must;
    std::optional<QString> chosen = dialogs.OpenFileName(owner, request);
    if (chosen) fileName_ = *chosen = WithDefaultExtension(*chosen, defaultExt);
    return chosen;
}

QString FolderOf(const QString& fullName) {
    return fullName.left(fullName.lastIndexOf(u'/') + 1);
}

QString NameOf(const QString& fullName) {
    return fullName.mid(fullName.lastIndexOf(u'/') + 1);
}

QString WithDefaultExtension(const QString& fullName, const QString& defaultExt) {
    QString ext = defaultExt;
    if (!ext.isEmpty() && !ext.startsWith(u'.')) ext.prepend(u'.');
    const QString name = NameOf(fullName);
    if (ext.size() < 2 || name.isEmpty() || name.lastIndexOf(u'.') > 0) return fullName;
    // Not a new name either: the dialog opens a folder rather than taking it.
    if (QFileInfo(fullName).isDir()) return fullName;
    const QString folder = FolderOf(fullName);
    const QString wanted = name + ext;
    // Names compare exactly on this system; the extension's letter case is not the user's choice.
    const QStringList entries =
        QDir(folder.isEmpty() ? QStringLiteral(".") : folder)
            .entryList(QDir::Files | QDir::Hidden | QDir::System, QDir::Name);
    if (entries.contains(wanted)) return folder + wanted;
    for (const QString& entry : entries)
        if (entry.compare(wanted, Qt::CaseInsensitive) == 0) return folder + entry;
    return folder + wanted;
}

bool HasLineBreak(const QString& name) {
    return name.contains(u'\n') || name.contains(u'\r');
}

}  // namespace forms
