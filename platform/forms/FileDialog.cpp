#include "forms/FileDialog.h"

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
    if (chosen) fileName_ = *chosen;
    return chosen;
}

QString FolderOf(const QString& fullName) {
    return fullName.left(fullName.lastIndexOf(u'/') + 1);
}

QString NameOf(const QString& fullName) {
    return fullName.mid(fullName.lastIndexOf(u'/') + 1);
}

}  // namespace forms
