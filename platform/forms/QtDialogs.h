// The Dialogs service over Qt's own dialogs: what the programs install.
#pragma once

#include "forms/Dialogs.h"

namespace forms {

class QtDialogs : public Dialogs {
  public:
    int ShowMessage(QWidget* owner, const MessageRequest& request) override;
    std::optional<QString> OpenFileName(QWidget* owner, const FileRequest& request) override;
    std::optional<QString> SaveFileName(QWidget* owner, const FileRequest& request) override;
    std::optional<FontChoice> ChooseFont(QWidget* owner, const FontChoice& initial) override;
    bool PrinterSetup(QWidget* owner, QPrinter& printer) override;
    bool Print(QWidget* owner, QPrinter& printer) override;
};

// "ClientDataSet|*.cds|All|*.*" as Qt's name filters with letters of either case:
// "ClientDataSet (*.[cC][dD][sS])", "All (*.*)".
QStringList NameFilters(const QString& filter);

}  // namespace forms
