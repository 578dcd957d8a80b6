// A Dialogs service for the editor benchmark: nothing should ask the user anything while a good
// collection opens and the key list moves, so every question is recorded and refused.
#pragma once

#include <QStringList>

#include "forms/Dialogs.h"

namespace bench {

class RefusingDialogs : public forms::Dialogs {
  public:
    int ShowMessage(QWidget*, const forms::MessageRequest& request) override;
    std::optional<QString> OpenFileName(QWidget*, const forms::FileRequest& request) override;
    std::optional<QString> SaveFileName(QWidget*, const forms::FileRequest& request) override;
    std::optional<forms::FontChoice> ChooseFont(QWidget*, const forms::FontChoice&) override;
    bool PrinterSetup(QWidget*, QPrinter&) override;
    bool Print(QWidget*, QPrinter&) override;

    const QStringList& asked() const { return asked_; }
    // After a question that was expected (the message that ends a find-next).
    void forget() { asked_.clear(); }

  private:
    QStringList asked_;
};

}  // namespace bench
