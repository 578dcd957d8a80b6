// The main window: the key list beside the current record's picture and description, the status
// line, the record commands and the main menu. Holds the current database file as DataPath +
// DataFile.
#pragma once

#include <QMainWindow>
#include <QString>

#include "ProgramFiles.h"
#include "ui_Unit1.h"

class Anchors;
class TdmZB;
class TDetail;
namespace controls {
struct FindFlags;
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
    void SetUpSearch();
    bool SelectNextInView(const QString& what, controls::FindFlags flags);
    template <class Step>
    void EditInDetail(Step firstStep);

    zemboria::ProgramFiles files_;
    forms::Dialogs& dialogs_;
    TdmZB* dmZB_ = nullptr;
    TDetail* detail_ = nullptr;
    Anchors* anchors_ = nullptr;
};
