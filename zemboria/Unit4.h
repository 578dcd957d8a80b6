// The help window: the help text read once, at creation, from "zembor_hlp.RTF" in the current
// folder. Hidden, not destroyed, between showings, so it keeps its size, position and scroll
// position. OK, the close box and Enter on the OK button close it; Esc does not.
#pragma once

#include <QDialog>

#include "ui_Unit4.h"

namespace forms {
class Dialogs;
}

class TForm4 : public QDialog {
    Q_OBJECT
  public:
    // Builds the window and runs its create event Pomoc; an error there is shown through
    // `dialogs` and leaves the help text empty.
    explicit TForm4(forms::Dialogs& dialogs, QWidget* parent = nullptr);
    ~TForm4() override;

    // Shows the window modally: 1 for OK, 2 for the close box.
    int ShowModal();

    // Loads the help file into RichEdit1: as RTF, else as plain text. Throws "Cannot open file
    // zembor_hlp.RTF" when it cannot be opened and "Failed to Load Stream" when it cannot be read.
    void Pomoc();

    Ui::TForm4 ui;

    static constexpr QSize kClientSize{562, 274};
    static constexpr QPoint kFirstPosition{326, 151};
    static constexpr const char* kHelpFile = "zembor_hlp.RTF";

  protected:
    void keyPressEvent(QKeyEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
};
