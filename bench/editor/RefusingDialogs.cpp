/*
 * Answers each dialog request at once with a refusal and adds a line about it to a list, so a
 * benchmark never waits for a user and can check afterwards what was asked.
 */
#include "RefusingDialogs.h"

#include "forms/ModalResult.h"

namespace bench {

int RefusingDialogs::ShowMessage(QWidget*, const forms::MessageRequest& request) {
    // The text stays at the end of the line, because findNothingFrom() recognises the expected
    // message by its ending.
    asked_ << QStringLiteral("message: ") + request.text;
    return forms::mrCancel;
}

std::optional<QString> RefusingDialogs::OpenFileName(QWidget*, const forms::FileRequest& request) {
    asked_ << QStringLiteral("open file: ") + request.caption;
    return std::nullopt;
}

std::optional<QString> RefusingDialogs::SaveFileName(QWidget*, const forms::FileRequest& request) {
    asked_ << QStringLiteral("save file: ") + request.caption;
    return std::nullopt;
}

std::optional<forms::FontChoice> RefusingDialogs::ChooseFont(QWidget*, const forms::FontChoice&) {
    asked_ << QStringLiteral("font");
    return std::nullopt;
}

bool RefusingDialogs::PrinterSetup(QWidget*, QPrinter&) {
    asked_ << QStringLiteral("printer setup");
    return false;
}

bool RefusingDialogs::Print(QWidget*, QPrinter&) {
    asked_ << QStringLiteral("print");
    return false;
}

}  // namespace bench
