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
    // the chosen full name, or nullopt when the user cancelled (the last name then stays).
    std::optional<QString> Execute(Dialogs& dialogs, QWidget* owner, FileMust must);

  private:
    QString fileName_;
};

// The folder part of a full name, up to and including its last "/", and the rest.
QString FolderOf(const QString& fullName);
QString NameOf(const QString& fullName);

}  // namespace forms
