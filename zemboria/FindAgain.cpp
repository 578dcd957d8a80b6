#include "FindAgain.h"

#include <QShortcut>

#include "Unit1.h"
#include "forms/FindDialog.h"
#include "forms/Guard.h"

namespace zemboria {

void InstallFindAgain(TForm1& form) {
    const auto findAgain = [&form] {
        forms::Guard(form.dialogs(), [&form] {
            if (form.FndDlg1->findText().isEmpty())
                form.Hledej1Click();
            else
                form.FndDlg1Najdi();
        });
    };
    // Each window's own: a modal box over them takes the key for itself.
    for (QWidget* window : {static_cast<QWidget*>(&form), static_cast<QWidget*>(form.FndDlg1)}) {
        auto* shortcut = new QShortcut(QKeySequence(Qt::Key_F3), window);
        shortcut->setContext(Qt::WindowShortcut);
        QObject::connect(shortcut, &QShortcut::activated, window, findAgain);
    }
}

}  // namespace zemboria
