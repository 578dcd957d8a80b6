#include "Unit2.h"


#include "../Unit1.h"
#include "db/DbError.h"

TdmZB::TdmZB(db::EngineLoader& engine, TForm1& form1)
    : cdsZBOwner(db::ClientDataSet::MakeBuiltIn(engine, "cdsZB")),
      cdsZB(*cdsZBOwner),
      dsZB(&cdsZB),
      form1_(form1),
      backups_(form1.files().backupFolder.toStdString()),
      keeper_(form1.files().backupFolder.isEmpty() ? nullptr : &backups_) {
    cdsZB.SetAfterScroll([this](db::ClientDataSet&) { PoRolovani(); });
    cdsZB.Open();
}

TdmZB::~TdmZB() {
    cdsZB.SetAfterScroll(nullptr);
}

void TdmZB::InitDB() {
    const QString fileName = form1_.DataPath + form1_.DataFile;
    BeforeLoad(fileName);
    try {
        cdsZB.LoadFromFile(fileName.toStdString());
        AfterLoad(fileName);
        return;
    } catch (const std::exception&) {
        // Whatever stopped the load (the store's own errors, memory for a huge file) ends alike.
    }
    AfterLoad(fileName);
    form1_.dialogs().Message(QStringLiteral("Vytváram databázu"), QStringLiteral("Upozornenie"),
                             forms::Buttons::Ok);
    cdsZB.CreateDataSet();
}

void TdmZB::PoRolovani() {
    UpravVizaz();
}

void TdmZB::UpravVizaz() {
    auto& ui = form1_.ui;
    const db::Field* picture = cdsZB.Active() ? cdsZB.FindField("Obrazky") : nullptr;
    const bool none = picture == nullptr || picture->IsNull();
    const QRect grid = ui.DBGrid1->geometry();
    const QRect text = ui.DBRichEdit1->geometry();
    const int image = none ? 0 : ui.DBImage1->height();
    ui.DBImage1->setVisible(!none);
    ui.DBRichEdit1->setGeometry(text.x(), grid.y() + image, text.width(), grid.height() - image);
}

void TdmZB::BeforeLoad(const QString& fileName) {
    lock_.Release();
    keeper_.Forget();
    if (files::LockedElsewhere(fileName.toStdString()))
        form1_.dialogs().Message(
            QStringLiteral("Databáze %1 je otevřená i v jiném okně editoru. Obě verze se "
                           "zachovají: co jedno okno uloží, to druhé před svým uložením "
                           "uschová jako zálohu.")
                .arg(fileName),
            QStringLiteral("Upozornenie"), forms::Buttons::Ok);
}

void TdmZB::AfterLoad(const QString& fileName) {
    const std::string name = fileName.toStdString();
    lock_ = files::FileLock::Hold(name);
    keeper_.Seen(name, cdsZB.Active() ? cdsZB.RecordCount() : -1);
}

std::optional<QString> TdmZB::SaveCollection(const QString& fileName, bool emptying) {
    const std::string name = fileName.toStdString();
    if (!cdsZB.Active()) {
        cdsZB.SaveToFile(name);  // writes nothing
        return std::nullopt;
    }
    const backups::Keeper::Kept kept = keeper_.BeforeSave(name, cdsZB.RecordCount(), emptying);
    try {
        cdsZB.SaveToFile(name);
    } catch (...) {
        keeper_.SaveFailed(kept);
        throw;
    }
    // The lock stays on the file it was taken on; a save that renamed a new one into place
    // takes it again there, and Save as moves it to the new name.
    lock_ = files::FileLock::Hold(name);
    keeper_.AfterSave(name, kept, cdsZB.RecordCount());
    if (kept.outsideChange && kept.backup) return QString::fromStdString(*kept.backup);
    return std::nullopt;
}
