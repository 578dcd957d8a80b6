// A file dialog component: its settings, kept between uses, and the name chosen last. Every use
// goes through the Dialogs service's open-file dialog.
#pragma once

#include <QString>
#include <optional>

#include "forms/Dialogs.h"

class QWidget;

namespace forms {

class FileDialog {
  public:
    QString filter;      // "Description|*.ext" pairs joined by '|'
    QString defaultExt;  // added to a typed name without extension
    QString initialDir;  // the folder shown first

    // The full name chosen last during the run; empty until a name has been chosen.
    const QString& fileName() const { return fileName_; }

    // Shows the dialog, insisting on `must`, with the last chosen file's name proposed. Returns
    // the chosen full name (a name without an extension as WithDefaultExtension takes it), or
    // nullopt when the user cancelled (the last name then stays).
    std::optional<QString> Execute(Dialogs& dialogs, QWidget* owner, FileMust must);

  private:
    QString fileName_;
};

// The folder part of a full name, up to and including its last "/", and the rest.
QString FolderOf(const QString& fullName);
QString NameOf(const QString& fullName);

// The file a name given without an extension stands for: an existing file of that name with
// `defaultExt` in any letter case ("druhy" finds "druhy.cds"), else the name with `defaultExt`
// (".CDS" or "CDS"). A name with an extension or of a folder, or no `defaultExt`, is taken as
// it is.
QString WithDefaultExtension(const QString& fullName, const QString& defaultExt);

// Whether a line break stands in the name: no settings line can hold it.
bool HasLineBreak(const QString& name);

}  // namespace forms
