/*
 * Both helpers build a MessageRequest and pass it to the virtual ShowMessage without an owner, so
 * the implementation decides how a box appears.
 */
#include "forms/Dialogs.h"

#include "forms/ApplicationTitle.h"
#include "forms/ErrorText.h"

namespace forms {

Dialogs::~Dialogs() = default;

int Dialogs::Message(const QString& text, const QString& caption, Buttons buttons) {
    return ShowMessage(nullptr, {text, caption, buttons, Icon::None});
}

void Dialogs::ErrorBox(const QString& text) {
    ShowMessage(nullptr, {WithFullStop(text), ApplicationTitle(), Buttons::Ok, Icon::Stop});
}

}  // namespace forms
