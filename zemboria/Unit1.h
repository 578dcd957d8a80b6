// The main window: the key list beside the current record's picture and description, the status
// line, the record commands and the main menu. Holds the current database file as DataPath +
// DataFile.
#pragma once

#include <QMainWindow>
#include <QString>
#include <memory>

#include "ProgramFiles.h"
#include "forms/FileDialog.h"
#include "ui_Unit1.h"

class Anchors;
class FileProgress;
class TdmZB;
class TDetail;
class TAboutBox;
class TForm4;
class QPrinter;
class TQRFrm1;
class TQRFrm2;
class TQRFrm3;
namespace textfind {
struct FindFlags;
}
namespace report {
class Report;
}
namespace forms {
class Dialogs;
class FindDialog;
}  // namespace forms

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
    // The About box and the help window that the "&Pomoc" menu shows.
    void SetAboutBox(TAboutBox& aboutBox) { aboutBox_ = &aboutBox; }
    void SetForm4(TForm4& form4) { form4_ = &form4; }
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
    FileProgress& fileProgress() const { return *progress_; }
    const zemboria::ProgramFiles& files() const { return files_; }

    Ui::TForm1 ui;
    QString DataPath;
    QString DataFile;
    // The one file dialog of Open, New and Save as.
    forms::FileDialog OpenDialog1;
    // The modeless find dialog of the text search; lives as long as the window.
    forms::FindDialog* FndDlg1 = nullptr;
    // How long a find-next runs before it shows its progress and can be stopped with Esc.
    int searchProgressDelayMs = 500;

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
    void SetUpOpenDialog();
    // The file dialog in the folder DataPath; the chosen full name, or nullopt on cancel.
    std::optional<QString> AskDataFile(forms::FileMust must);
    // DataPath := the folder part of `fullName` (with its "/"), DataFile := the rest.
    void SetDataFile(const QString& fullName);
    // Load and save of the collection with progress shown for long files.
    void LoadCollection(const QString& fileName);
    void SaveCollection(const QString& fileName, bool emptying = false);
    void SetUpSearch();
    bool SelectNextInView(const QString& what, textfind::FindFlags flags);
    void ConnectPrintHandlers();
    // The preview of `report`, named `name`, over the current collection.
    void PreviewReport(report::Report& report, const QString& name);
    template <class Step>
    void EditInDetail(Step firstStep);

    zemboria::ProgramFiles files_;
    forms::Dialogs& dialogs_;
    TdmZB* dmZB_ = nullptr;
    TDetail* detail_ = nullptr;
    TAboutBox* aboutBox_ = nullptr;
    TForm4* form4_ = nullptr;
    Anchors* anchors_ = nullptr;
    FileProgress* progress_ = nullptr;
    // The banner's contact address, from the settings file.
    QString contactAddress_;
    std::unique_ptr<QPrinter> printer_;
    TQRFrm1* qrFrm1_ = nullptr;
    TQRFrm2* qrFrm2_ = nullptr;
    TQRFrm3* qrFrm3_ = nullptr;
};
