// The About box: the product, its version and the template's own placeholders, closed with OK,
// Enter or the close box. Esc does not close it: it has no cancel button.
#pragma once

#include <QDialog>

#include "ui_AboutForm.h"

class TAboutBox : public QDialog {
    Q_OBJECT
  public:
    explicit TAboutBox(QWidget* parent = nullptr);
    ~TAboutBox() override;

    // Centres the box on the screen and shows it modally: 1 for OK, 2 for the close box.
    int ShowModal();

    Ui::TAboutBox ui;

    static constexpr QSize kClientSize{298, 213};

  protected:
    void keyPressEvent(QKeyEvent* event) override;
};
