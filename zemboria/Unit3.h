// The record editor dialog: key, picture and formatted description of the store's current
// record, which the caller has put into insert or edit state. The dialog never posts or cancels.
#pragma once

#include <QDialog>
#include <QMenu>

#include "ui_Unit3.h"

class TdmZB;
namespace forms {
class Dialogs;
}

class TDetail : public QDialog {
    Q_OBJECT
  public:
    // Binds the data controls to dmZB's data source. Both arguments must outlive the dialog.
    TDetail(TdmZB& dmZB, forms::Dialogs& dialogs, QWidget* parent = nullptr);
    ~TDetail() override;

    // Shows the dialog modally: 1 for OK, 2 for every other way out.
    int ShowModal();

    void Inicializuj();
    void Prilep();
    void VymazObr();
    void ObrKopiruj();
    void ObrVystrihni();
    void ObrPopNastav();
    void REPopNastav();
    void REUndo();
    void REPopCut();
    void REPopCopy();
    void REPopPaste();
    void REZmaz();
    void REOznVsetko();
    void REDeselectAll();
    void REFont();

    Ui::TDetail ui;
    QMenu* REPop = nullptr;
    QMenu* ObrPop = nullptr;

    static constexpr QSize kClientSize{467, 257};
    static constexpr QPoint kFirstPosition{356, 125};

  public slots:
    void reject() override;

  protected:
    void showEvent(QShowEvent* event) override;

  private:
    void BuildMenus();
    void ConnectHandlers();
    bool hasPicture() const;

    TdmZB& dmZB_;
    forms::Dialogs& dialogs_;
};
