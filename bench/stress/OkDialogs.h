// The Dialogs service of the trials' editors: every message box is answered with OK, as a user
// clicking through would, and what the boxes said is kept; nothing else is answered.
#pragma once

#include <QString>
#include <iostream>

#include "forms/Dialogs.h"
#include "forms/ModalResult.h"

namespace stress {

class OkDialogs : public forms::Dialogs {
  public:
    // `echo`: each message is also written to standard error.
    explicit OkDialogs(bool echo = false) : echo_(echo) {}

    int ShowMessage(QWidget*, const forms::MessageRequest& request) override {
        if (echo_) std::cerr << "message: " << request.text.toStdString() << "\n";
        said += request.text;
        return forms::mrOk;
    }
    std::optional<QString> OpenFileName(QWidget*, const forms::FileRequest&) override {
        return std::nullopt;
    }
    std::optional<QString> SaveFileName(QWidget*, const forms::FileRequest&) override {
        return std::nullopt;
    }
    std::optional<forms::FontChoice> ChooseFont(QWidget*, const forms::FontChoice&) override {
        return std::nullopt;
    }
    bool PrinterSetup(QWidget*, QPrinter&) override { return false; }
    bool Print(QWidget*, QPrinter&) override { return false; }

    QString said;

  private:
    bool echo_;
};

}  // namespace stress
