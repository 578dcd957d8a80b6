// The main window: the key list beside the current record's picture and description, the status
// line, the record commands and the main menu. Holds the current database file as DataPath +
// DataFile.
#pragma once

#include <QMainWindow>
#include <QString>
#include <memory>

#include "ProgramFiles.h"
#include "ui_Unit1.h"

class Anchors;
class QPrinter;
class TdmZB;
class TDetail;
class TQRFrm1;
class TQRFrm2;
class TQRFrm3;
namespace report {
class Report;
}
namespace forms {
class Dialogs;
}

class TForm1 : public QMainWindow {
    Q_OBJECT
  public:
    // Builds the stored layout, then reads the settings file of `files` (position, DataPath,
    // DataFile). `dialogs` must outlive the window.
    TForm1(zemboria::ProgramFiles files, forms::Dialogs& dialogs);
    ~TForm1() override;

    // Binds the data-aware controls to the data module, which must outlive the window's use.
    void Attach(TdmZB& dmZB);
    // The editor dialog that Add and Change show.
    void SetDetail(TDetail& detail) { detail_ = &detail; }
    // The report forms that the print commands preview.
    void SetReports(TQRFrm1& qrFrm1, TQRFrm2& qrFrm2, TQRFrm3& qrFrm3);
    // The application's printer: printer setup edits it and the reports print on it.
    QPrinter& Printer() const { return *printer_; }

    void TlacitkaPrever();
    void Pridaj_zaznam();
    void ZmenZaznam();
    void ZmazZaznam();
    void VyprazdniDB();
    void Koniec1Click();
    void Majluj();
    // File commands.
    void Otvor1Click();
    void Nov1Click();
    void Uloz1Click();
    void Ulozako1Click();
    // The key search and the text search.
    void NajdiKluc();
    void Hledej1Click();
    void FndDlg1Najdi();
    // Printing.
    void Nastavenietlaiarne1Click();
    void TlacLenKluce();
    void TlacBezObr();
    void TlacAjObr();
    // Help and About.
    void Oprograme1Click();
    void Pomoc2Click();
    // Writes the settings and saves the collection; an error leaves the window open.
    void FormClose();

    forms::Dialogs& dialogs() const { return dialogs_; }
    const zemboria::ProgramFiles& files() const { return files_; }

    Ui::TForm1 ui;
    QString DataPath;
    QString DataFile;

    // The client area's size at design, which the anchors and the layout rule start from.
    static constexpr QSize kDesignClientSize{544, 588};

  protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    void ReadSettings();
    void PlaceSearchLabel();
    void SetUpAnchors();
    void SetUpControls();
    void ConnectHandlers();
    void ConnectPrintHandlers();
    void PreviewReport(report::Report& report);
    template <class Step>
    void EditInDetail(Step firstStep);

    zemboria::ProgramFiles files_;
    forms::Dialogs& dialogs_;
    TdmZB* dmZB_ = nullptr;
    TDetail* detail_ = nullptr;
    Anchors* anchors_ = nullptr;
    std::unique_ptr<QPrinter> printer_;
    TQRFrm1* qrFrm1_ = nullptr;
    TQRFrm2* qrFrm2_ = nullptr;
    TQRFrm3* qrFrm3_ = nullptr;
};
