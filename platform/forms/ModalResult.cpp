/*
 * Runs a dialog modally, turning Qt's Rejected, which is 0, into mrCancel.
 */
#include "forms/ModalResult.h"

#include <QDialog>

namespace forms {

static_assert(mrOk == QDialog::Accepted);

int RunModal(QDialog& dialog) {
    return dialog.exec() == mrOk ? mrOk : mrCancel;
}

}  // namespace forms
