/*
 * Runs the main window of a collection editor: record commands, opening and saving files, settings
 * and printing. The constructor builds the widgets and reads the settings; Attach and SetReports
 * must then supply the data module and the reports before commands use them. Commands work on the
 * data set dmZB_->cdsZB, and those that change records or the current file end by refreshing the
 * label and buttons in TlacitkaPrever. DataPath and DataFile together name the current collection,
 * so a switch saves the old one before changing them. Closing the window goes through FormClose,
 * which saves; Koniec1Click does not.
 */
#include "Unit1.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QDesktopServices>
#include <QDir>
#include <QMouseEvent>
#include <QPrinter>
#include <QThread>
#include <QUrl>

#include "AboutForm.h"
#include "Accessibility.h"
#include "Anchors.h"
#include "BannerLink.h"
#include "Contact.h"
#include "FileProgress.h"
#include "ReportDocument.h"
#include "SharpPictures.h"
#include "Unit3.h"
#include "Unit4.h"
#include "Unit5.h"
#include "Unit6.h"
#include "Unit7.h"
#include "db/BuiltInSchema.h"
#include "forms/Dialogs.h"
#include "forms/Guard.h"
#include "forms/ModalResult.h"
#include "profile/ProfileFile.h"
#include "report/PreviewWindow.h"
#include "store/Unit2.h"

namespace {

constexpr int kDefaultTop = 100;
constexpr int kDefaultLeft = 100;
const QString kDefaultFile = QStringLiteral("Zemboria.cds");
constexpr int kSearchLabelSpacing = 3;
// The strip above the buttons where a long load or save shows its progress.
constexpr QRect kProgressArea{224, 6, 313, 20};

// Ends the message loop. Outside one (a test driving the window directly) there is nothing to
// end, and exit() would make every later loop return at once.
void EndApplication() {
    if (QThread::currentThread()->loopLevel() > 0) QCoreApplication::exit(0);
}

// The layouts name the classic Windows dialog font; on Linux the nearest metric-alike sans
// fonts stand in for it, so captions keep their design widths.
void SubstituteDialogFont() {
    QFont::insertSubstitutions(QStringLiteral("MS Sans Serif"),
                               {QStringLiteral("Nimbus Sans"), QStringLiteral("Liberation Sans"),
                                QStringLiteral("DejaVu Sans Condensed")});
}

std::string Local(const QString& text) {
    return text.toStdString();
}
QString FromLocal(const std::string& text) {
    return QString::fromStdString(text);
}

}  // namespace

TForm1::TForm1(zemboria::ProgramFiles files, forms::Dialogs& dialogs)
    : files_(std::move(files)), dialogs_(dialogs), printer_(std::make_unique<QPrinter>()) {
    // The resources must be registered before the window icon and the banner are loaded from them.
    Q_INIT_RESOURCE(zemboria);
    SubstituteDialogFont();
    ui.setupUi(this);
    setWindowIcon(zemboria::SharpIcon(QStringLiteral(":/zemboria/zemboria.png")));
    // The menu bar takes its height out of the window, so that is added to leave the client area
    // at its design size.
    resize(kDesignClientSize.width(),
           kDesignClientSize.height() + ui.MainMenu1->sizeHint().height());
    PlaceSearchLabel();
    SetUpAnchors();
    // Lets eventFilter see mouse releases on the banner, which is a plain label without a click
    // signal.
    ui.Image1->installEventFilter(this);
    SetUpControls();
    SetUpOpenDialog();
    progress_ = new FileProgress(ui.ClientArea, kProgressArea);
    ConnectHandlers();
    SetUpSearch();
    // Comes last, so the stored position is applied to the finished window.
    ReadSettings();
}

TForm1::~TForm1() {
    // The destructor body runs before the base class destroys the child widgets, so the client
    // area given to FileProgress still exists here.
    delete progress_;
}

void TForm1::SetUpOpenDialog() {
    OpenDialog1.filter = QStringLiteral("ClientDataSet|*.cds");
    OpenDialog1.defaultExt = QStringLiteral(".CDS");
}

void TForm1::SetUpControls() {
    ui.DBGrid1->setColumnTitle(QStringLiteral("Klíče"));
    ui.DBGrid1->setColumnWidth(317);
    ui.DBImage1->setStretch(true);
    ui.DBRichEdit1->setReadOnly(true);
    ui.DBRichEdit1->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    // The description view offers no menu of its own; selecting and Ctrl+C copy its text.
    ui.DBRichEdit1->setContextMenuPolicy(Qt::PreventContextMenu);
    ui.DBGrid1->setDialogs(&dialogs_);
    ui.DBImage1->setDialogs(&dialogs_);
    ui.DBRichEdit1->setDialogs(&dialogs_);
    zemboria::InstallAccessibleInterfaces();
    zemboria::NameRecordViews(ui.DBGrid1, ui.DBImage1, ui.DBRichEdit1);
    zemboria::NameBanner(ui.Image1);
    zemboria::KeepBannerProportions(ui.Image1);
    // This callback does not come through ConnectGuarded, so it brings its own Guard.
    zemboria::MakeBannerKeyboardLink(ui.Image1, ui.DBRichEdit1,
                                     [this] { forms::Guard(dialogs_, [this] { Majluj(); }); });
}

void TForm1::PlaceSearchLabel() {
    QLabel* label = ui.HladajEBXLabel;
    // The label must take the size of its text first, because the position below is worked out
    // from its width and height.
    label->adjustSize();
    const QRect edit = ui.HladajEBX->geometry();
    // Puts the label left of the search box and centres it on the box's height. With a box at left
    // 200, top 10 and height 21, and a label of 60 by 13, it lands at x 200 - 3 - 60 = 137 and y
    // 10 + 8 / 2 = 14.
    label->move(edit.left() - kSearchLabelSpacing - label->width(),
                edit.top() + (edit.height() - label->height()) / 2);
}

void TForm1::SetUpAnchors() {
    anchors_ = new Anchors(ui.ClientArea, kDesignClientSize);
    using A = Anchors;
    // An anchored edge keeps its design distance from the same edge of the client area. So the
    // grid grows only in height, the picture only in width, the description in both, and the
    // banner widens while staying at the bottom.
    anchors_->anchor(ui.DBGrid1, A::Left | A::Top | A::Bottom);
    anchors_->anchor(ui.DBImage1, A::Left | A::Top | A::Right);
    anchors_->anchor(ui.DBRichEdit1, A::Left | A::Top | A::Right | A::Bottom);
    anchors_->anchor(ui.Image1, A::Left | A::Right | A::Bottom);
}

void TForm1::ConnectHandlers() {
    // Qt does not support exceptions leaving a slot, and these commands can throw when a file
    // cannot be read or saved, so they are connected in the guarded form.
    forms::ConnectGuarded(ui.BtnPridaj, &QPushButton::clicked, this, dialogs_,
                          [this] { Pridaj_zaznam(); });
    forms::ConnectGuarded(ui.BtnZmen, &QPushButton::clicked, this, dialogs_,
                          [this] { ZmenZaznam(); });
    forms::ConnectGuarded(ui.BtnZmaz, &QPushButton::clicked, this, dialogs_,
                          [this] { ZmazZaznam(); });
    forms::ConnectGuarded(ui.BtnVyprazdniDB, &QPushButton::clicked, this, dialogs_,
                          [this] { VyprazdniDB(); });
    forms::ConnectGuarded(ui.DBGrid1, &controls::DBGrid::doubleClick, this, dialogs_,
                          [this] { ZmenZaznam(); });
    forms::ConnectGuarded(ui.Koniec1, &QAction::triggered, this, dialogs_,
                          [this] { Koniec1Click(); });
    forms::ConnectGuarded(ui.Otvor1, &QAction::triggered, this, dialogs_,
                          [this] { Otvor1Click(); });
    forms::ConnectGuarded(ui.Nov1, &QAction::triggered, this, dialogs_, [this] { Nov1Click(); });
    forms::ConnectGuarded(ui.Uloz1, &QAction::triggered, this, dialogs_, [this] { Uloz1Click(); });
    forms::ConnectGuarded(ui.Ulozako1, &QAction::triggered, this, dialogs_,
                          [this] { Ulozako1Click(); });
    forms::ConnectGuarded(ui.Oprograme1, &QAction::triggered, this, dialogs_,
                          [this] { Oprograme1Click(); });
    forms::ConnectGuarded(ui.Pomoc2, &QAction::triggered, this, dialogs_,
                          [this] { Pomoc2Click(); });
    ConnectPrintHandlers();
}

void TForm1::Attach(TdmZB& dmZB) {
    // Only the address is kept, so the data module must outlive its use here. Attach has to come
    // before the window is first shown, since showEvent calls TlacitkaPrever, which reads the
    // record count through this pointer.
    dmZB_ = &dmZB;
    ui.DBGrid1->setDataSource(&dmZB.dsZB);
    ui.DBGrid1->setDataField(QString::fromLatin1(db::kKeyField));
    ui.DBImage1->setDataSource(&dmZB.dsZB);
    ui.DBImage1->setDataField(QString::fromLatin1(db::kPictureField));
    ui.DBRichEdit1->setDataSource(&dmZB.dsZB);
    ui.DBRichEdit1->setDataField(QString::fromLatin1(db::kDescriptionField));
}

void TForm1::ReadSettings() {
    DataPath.clear();
    DataFile.clear();
    profile::ProfileFile ini(Local(files_.settingsFile()));
    // Each move sets one coordinate and passes the other as it stands. Without stored values the
    // window goes to 100, 100.
    move(x(), ini.ReadInteger("Form", "Top", kDefaultTop));
    move(ini.ReadInteger("Form", "Left", kDefaultLeft), y());
    // The names' bytes are kept exactly, whatever their encoding.
    DataPath = zemboria::NameFromBytes(
        ini.ReadString("Data", "Path", zemboria::NameToBytes(files_.dataFolder())));
    // With no stored entries, a program in /opt/z/ that does not use the user folders gets
    // DataPath "/opt/z/" and DataFile "Zemboria.cds". The folder needs its trailing slash, because
    // the two are joined without a separator.
    DataFile = zemboria::NameFromBytes(
        ini.ReadString("Data", "File", zemboria::NameToBytes(kDefaultFile)));
    // The default database folder of an installed copy exists before anything is saved there.
    if (files_.inUserFolders) QDir().mkpath(files_.userDataFolder);
    // Ours alone: read here, never written back.
    contactAddress_ = FromLocal(ini.ReadString("Contact", "Mail", ""));
}

void TForm1::FormClose() {
    // On the first run of an installed copy this folder may not exist yet; mkpath also succeeds
    // when it does.
    if (files_.inUserFolders) QDir().mkpath(files_.userSettingsFolder);
    profile::ProfileFile ini(Local(files_.settingsFile()));
    ini.WriteInteger("Form", "Top", y());
    ini.WriteInteger("Form", "Left", x());
    // A name the settings file cannot hold (a line break) is not remembered, and does not keep
    // the collection from being saved.
    const std::string path = zemboria::NameToBytes(DataPath);
    const std::string file = zemboria::NameToBytes(DataFile);
    // Both names are written or neither, so the settings never pair a new folder with an old file
    // name.
    if (profile::ProfileFile::CanHoldValue(path) && profile::ProfileFile::CanHoldValue(file)) {
        ini.WriteString("Data", "Path", path);
        ini.WriteString("Data", "File", file);
    }
    // An exception from this save passes to closeEvent, which then keeps the window open with the
    // records still loaded.
    SaveCollection(DataPath + DataFile);
}

void TForm1::TlacitkaPrever() {
    // Changing, deleting and emptying need at least one record; adding is possible in an empty
    // collection too.
    const int64_t n = dmZB_->cdsZB.RecordCount();
    ui.Label1->setText(DataFile + QStringLiteral("; Počet záznamů: ") + QString::number(n));
    ui.Label1->adjustSize();
    ui.BtnPridaj->setEnabled(true);
    ui.BtnZmen->setEnabled(n != 0);
    ui.BtnZmaz->setEnabled(n != 0);
    ui.BtnVyprazdniDB->setEnabled(n != 0);
}

template <class Step>
void TForm1::EditInDetail(Step firstStep) {
    db::ClientDataSet& cds = dmZB_->cdsZB;
    // Puts the data set into its append or edit state before the dialog opens. From here each
    // outcome must end in Post or Cancel, or the data set would stay in that state for the next
    // command.
    firstStep(cds);
    if (detail_->ShowModal() == forms::mrOk) {
        try {
            cds.Post();
        } catch (const std::exception&) {
            dialogs_.Message(QStringLiteral("!!! CHYBA, klíče nesmí být stejné !!!"),
                             QStringLiteral("CHYBA"), forms::Buttons::Ok);
            // A refused Post leaves the record pending, so it is dropped here; the user starts the
            // command again to retry.
            cds.Cancel();
        }
    } else {
        cds.Cancel();
    }
    TlacitkaPrever();
    dmZB_->UpravVizaz();
}

void TForm1::Pridaj_zaznam() {
    EditInDetail([](db::ClientDataSet& cds) { cds.Append(); });
}

void TForm1::ZmenZaznam() {
    EditInDetail([](db::ClientDataSet& cds) { cds.Edit(); });
}

void TForm1::ZmazZaznam() {
    if (dialogs_.Message(QStringLiteral("Opravdu chceš smazat tenhle záznam ?"),
                         QStringLiteral("Mazanie"), forms::Buttons::OkCancel) == forms::mrOk)
        dmZB_->cdsZB.Delete();
    // Runs after a declined question too, which just shows the same count again.
    TlacitkaPrever();
}

void TForm1::VyprazdniDB() {
    if (dialogs_.Message(QStringLiteral("Opravdu chceš vyprázdnit celou databázi ?"),
                         QStringLiteral("Varovanie"), forms::Buttons::OkCancel) != forms::mrOk)
        return;
    dmZB_->cdsZB.EmptyDataSet();
    TlacitkaPrever();
    // The emptied collection goes to the current file at once, without waiting for a save command.
    // The true tells the data module that the missing records are intended.
    SaveCollection(DataPath + DataFile, true);
}

// --- file commands ---

std::optional<QString> TForm1::AskDataFile(forms::FileMust must) {
    // The dialog starts in the current collection's folder. An empty result means nothing was
    // chosen, and the callers then leave DataPath and DataFile as they are.
    OpenDialog1.initialDir = DataPath;
    return OpenDialog1.Execute(dialogs_, this, must);
}

void TForm1::SetDataFile(const QString& fullName) {
    // The two parts must join back into the full name: "/home/a/x.cds" becomes "/home/a/" and
    // "x.cds".
    DataPath = forms::FolderOf(fullName);
    DataFile = forms::NameOf(fullName);
}

void TForm1::Otvor1Click() {
    if (const std::optional<QString> chosen = AskDataFile(forms::FileMust::ExistingFile)) {
        db::ClientDataSet& cds = dmZB_->cdsZB;
        if (cds.Active()) {
            // Must come before SetDataFile: once the names change, the old records would be
            // written over the file the user wants to open.
            SaveCollection(DataPath + DataFile);
            cds.Close();
        }
        dmZB_->DetachJournal();
        SetDataFile(*chosen);
        LoadCollection(DataPath + DataFile);
        cds.Open();
        // Reached only when loading and opening threw nothing, so the journal starts on the
        // collection now held.
        dmZB_->AttachJournal(DataPath + DataFile);
    }
    TlacitkaPrever();
}

void TForm1::Nov1Click() {
    const std::optional<QString> chosen = AskDataFile(forms::FileMust::ExistingFolder);
    if (!chosen) return;
    db::ClientDataSet& cds = dmZB_->cdsZB;
    if (cds.Active()) {
        // Still under the old names, and before the emptying, so the old file keeps its records.
        SaveCollection(DataPath + DataFile);
        // The emptying below is a step of the switch, not a change to journal for the old file.
        dmZB_->DetachJournal();
        cds.EmptyDataSet();
        cds.Close();
    }
    // Needed for a closed data set, where the block above was skipped.
    dmZB_->DetachJournal();
    SetDataFile(*chosen);
    // The dialog asks only for an existing folder, so the file itself may be missing and a failed
    // load is an expected outcome here.
    try {
        LoadCollection(DataPath + DataFile);
    } catch (const std::exception&) {
        // Not reported: a new name starts from the emptied collection. Content that cannot be
        // read is the snapshot now, and reopening it reports that instead.
        cds.Open();
    }
    dmZB_->AttachJournal(DataPath + DataFile);
    TlacitkaPrever();
}

void TForm1::Uloz1Click() {
    SaveCollection(DataPath + DataFile);
}

void TForm1::Ulozako1Click() {
    const std::optional<QString> chosen = AskDataFile(forms::FileMust::ExistingFolder);
    if (!chosen) return;
    // Renaming first makes this save, and the later ones, go to the chosen file; the old file
    // keeps what was last saved in it.
    SetDataFile(*chosen);
    SaveCollection(DataPath + DataFile);
    TlacitkaPrever();
}

void TForm1::LoadCollection(const QString& fileName) {
    // BeforeLoad is paired with AfterLoad on both ways out. The name is turned back into its exact
    // bytes for the file access: a byte E9 that is not UTF-8 stands in the text as U+DCE9 and
    // becomes E9 again.
    dmZB_->BeforeLoad(fileName);
    try {
        progress_->Run(dmZB_->cdsZB, false, forms::NameOf(fileName),
                       [&] { dmZB_->cdsZB.LoadFromFile(zemboria::NameToBytes(fileName)); });
    } catch (...) {
        dmZB_->AfterLoad(fileName);
        // Passed on because the callers differ: Nov1Click goes on with an empty collection, while
        // Otvor1Click lets it reach its guard.
        throw;
    }
    dmZB_->AfterLoad(fileName);
}

void TForm1::SaveCollection(const QString& fileName, bool emptying) {
    // Filled by reference from inside the lambda, so Run must have finished the save when it
    // returns. The warning below then waits until the progress display is done.
    std::optional<QString> otherVersion;
    progress_->Run(dmZB_->cdsZB, true, forms::NameOf(fileName),
                   [&] { otherVersion = dmZB_->SaveCollection(fileName, emptying); });
    // The save has already happened by now; the value names the backup with the other version.
    // Both names go into one arg call, which replaces them in a single pass, so a "%2" within the
    // file name is not taken for a placeholder.
    if (otherVersion)
        dialogs_.Message(QStringLiteral("Databázi %1 mezitím změnil jiný program nebo jiné okno "
                                        "editoru. Uložila se tato verze; ta druhá je uschována "
                                        "v záloze:\n%2")
                             .arg(fileName, *otherVersion),
                         QStringLiteral("Upozornenie"), forms::Buttons::Ok);
}

void TForm1::Koniec1Click() {
    // Leaving the message loop sends no close event, so FormClose does not run and this command
    // writes neither the settings nor the collection.
    dmZB_->DiscardJournal();
    EndApplication();
}

void TForm1::Majluj() {
    const QUrl url = ContactLink(contactAddress_);
    // A link with another scheme, or an empty one, makes the click do nothing.
    if (url.scheme() == QLatin1String("mailto")) QDesktopServices::openUrl(url);
}

void TForm1::Oprograme1Click() {
    aboutBox_->ShowModal();
}

void TForm1::Pomoc2Click() {
    form4_->ShowModal();
}

void TForm1::showEvent(QShowEvent* event) {
    QMainWindow::showEvent(event);
    // Spontaneous show events come from the window system, for instance when a minimised window is
    // restored, and change nothing in the collection; only the program's own show needs the
    // refresh.
    if (!event->spontaneous()) forms::Guard(dialogs_, [this] { TlacitkaPrever(); });
}

void TForm1::closeEvent(QCloseEvent* event) {
    // A load or save in progress lets the window repaint; it must not end the program under it.
    if (progress_->busy()) {
        event->ignore();
        return;
    }
    try {
        FormClose();
    } catch (...) {
        dialogs_.ErrorBox(forms::TextOfCurrentException());
        // The window stays open after a failed save, so the user can still choose another name
        // with Ulozako1Click.
        event->ignore();
        return;
    }
    event->accept();
    // Comes only after FormClose has succeeded, as the message loop must not end before the
    // collection is saved.
    EndApplication();
}

bool TForm1::eventFilter(QObject* watched, QEvent* event) {
    if (watched == ui.Image1 && event->type() == QEvent::MouseButtonRelease) {
        // A label pressed with the mouse also gets the release when the pointer has left it.
        // Testing the position drops such a release: on a banner 600 wide, one at x 610 does
        // nothing.
        auto* mouse = static_cast<QMouseEvent*>(event);
        if (mouse->button() == Qt::LeftButton &&
            ui.Image1->rect().contains(mouse->position().toPoint()))
            forms::Guard(dialogs_, [this] { Majluj(); });
    }
    // The event is passed on after a click too, so the banner still handles it as usual.
    return QMainWindow::eventFilter(watched, event);
}

// Printing.

void TForm1::ConnectPrintHandlers() {
    forms::ConnectGuarded(ui.T1, &QAction::triggered, this, dialogs_, [this] { TlacLenKluce(); });
    forms::ConnectGuarded(ui.Tiskdatabzebezobrzk1, &QAction::triggered, this, dialogs_,
                          [this] { TlacBezObr(); });
    forms::ConnectGuarded(ui.Tisksobrzky1, &QAction::triggered, this, dialogs_,
                          [this] { TlacAjObr(); });
    forms::ConnectGuarded(ui.Nastavenietlaiarne1, &QAction::triggered, this, dialogs_,
                          [this] { Nastavenietlaiarne1Click(); });
}

void TForm1::SetReports(TQRFrm1& qrFrm1, TQRFrm2& qrFrm2, TQRFrm3& qrFrm3) {
    // Must be set before the print commands, which use these pointers unchecked; the forms have to
    // outlive that use.
    qrFrm1_ = &qrFrm1;
    qrFrm2_ = &qrFrm2;
    qrFrm3_ = &qrFrm3;
}

void TForm1::PreviewReport(report::Report& report, const QString& name) {
    // The collection's name is put together at each print, so the PDF target is checked against
    // the file that is current then.
    report::Preview(report, this, dialogs_, *printer_,
                    zemboria::ReportDocument(name, DataPath + DataFile));
}

void TForm1::TlacLenKluce() {
    // Set anew each time because DataFile changes with the file commands; for Zemboria.cds the
    // title ends in that name.
    qrFrm2_->QuickRep1.title = QStringLiteral("Seznam klíčů databáze ") + DataFile;
    PreviewReport(qrFrm2_->QuickRep1, qrFrm2_->QuickRep1.title);
}

void TForm1::TlacBezObr() {
    qrFrm3_->QuickRep1.title = QStringLiteral("Databáze ") + DataFile;
    PreviewReport(qrFrm3_->QuickRep1, qrFrm3_->QuickRep1.title);
}

// The layout has no title; its preview and PDF are named as the others are.
void TForm1::TlacAjObr() {
    PreviewReport(qrFrm1_->QuickRep1, QStringLiteral("Databáze s obrázky ") + DataFile);
}

// The choice made here is the printer the reports print on (they keep their own paper).
void TForm1::Nastavenietlaiarne1Click() {
    dialogs_.PrinterSetup(this, *printer_);
}
