// The printer setup dialog: which printer, the paper's size and source, and the orientation, for
// a printer object. It prints nothing; confirmed, the choices go into the printer object.
#pragma once

#include <QDialog>
#include <QPageSize>
#include <QPrinter>

class QComboBox;
class QRadioButton;

namespace forms {

class PrinterSetupDialog : public QDialog {
  public:
    PrinterSetupDialog(QPrinter& printer, QWidget* parent = nullptr);

    // Writes the choices into the printer, then closes.
    void accept() override;

  private:
    void fillPrinters();
    void fillSizes();
    void fillSources();
    void apply();
    QString chosenPrinter() const;

    QPrinter& printer_;
    QComboBox* printers_;
    QComboBox* sizes_;
    QComboBox* sources_;
    QRadioButton* portrait_;
    QRadioButton* landscape_;
};

}  // namespace forms
