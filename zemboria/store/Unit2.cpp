/*
 * Ties one record store to the main window, to its file on disk and to the safeguards around that
 * file: a lock, backups and a change journal. A load runs BeforeLoad, the store's own load,
 * AfterLoad and then AttachJournal, so the lock, the backup keeper and the journal all refer to
 * the same file name. SaveCollection takes the same helpers through a save, and scrolling the
 * store lays out the picture pane again. Problems with the journal are shown to the user and do
 * not stop the work.
 */
#include "Unit2.h"

#include <QDir>

#include "../Unit1.h"
#include "db/BuiltInSchema.h"
#include "db/DbError.h"

namespace {

// Journals of collections in folders that may not be written go here.
std::string StateFolder() {
    QString state = qEnvironmentVariable("XDG_STATE_HOME");
    // An unset variable and an empty one are treated alike. With XDG_STATE_HOME=/tmp/s the result
    // is /tmp/s/zemboria.
    if (state.isEmpty()) state = QDir::homePath() + QStringLiteral("/.local/state");
    return (state + QStringLiteral("/zemboria")).toStdString();
}

}  // namespace

// The initialisers depend on member order: cdsZB refers into cdsZBOwner, and keeper_ points at
// backups_, so each must stay declared after what it uses. An empty backup folder setting gives
// the keeper a null store.
TdmZB::TdmZB(db::EngineLoader& engine, TForm1& form1)
    : cdsZBOwner(db::ClientDataSet::MakeBuiltIn(engine, "cdsZB")),
      cdsZB(*cdsZBOwner),
      dsZB(&cdsZB),
      form1_(form1),
      journal_(cdsZB, StateFolder()),
      backups_(form1.files().backupFolder.toStdString()),
      keeper_(form1.files().backupFolder.isEmpty() ? nullptr : &backups_) {
    journal_.onWriteFailure = [this](const std::string& error) { JournalFailed(error); };
    cdsZB.SetAfterScroll([this](db::ClientDataSet&) { PoRolovani(); });
    cdsZB.Open();
}

TdmZB::~TdmZB() {
    // Both callbacks capture this, so the journal and the scroll handler are disconnected before
    // the members are destroyed.
    journal_.Detach();
    cdsZB.SetAfterScroll(nullptr);
}

void TdmZB::InitDB() {
    // The parts are joined without a separator, so a non-empty DataPath has to end with one.
    const QString fileName = form1_.DataPath + form1_.DataFile;
    BeforeLoad(fileName);
    bool loaded = false;
    try {
        cdsZB.LoadFromFile(zemboria::NameToBytes(fileName));
        loaded = true;
    } catch (const std::exception&) {
        // Whatever stopped the load (the store's own errors, memory for a huge file) ends alike.
    }
    // Runs before CreateDataSet, so after a failed load the keeper notes the state the load left,
    // not the new empty collection.
    AfterLoad(fileName);
    if (!loaded) {
        form1_.dialogs().Message(QStringLiteral("Vytváram databázu"), QStringLiteral("Upozornenie"),
                                 forms::Buttons::Ok);
        cdsZB.CreateDataSet();
    }
    AttachJournal(fileName);
}

void TdmZB::AttachJournal(const QString& fileName) {
    // Up to three findings are gathered into one message; a failure to write the journal is
    // reported separately afterwards.
    const EditorJournal::Outcome outcome = journal_.Attach(zemboria::NameToBytes(fileName));
    QStringList lines;
    if (outcome.restored > 0)
        lines << QStringLiteral(
                     "Editor minule neskončil řádně. Obnovené změny: %1. "
                     "Změny ještě nejsou uloženy do souboru.")
                     .arg(outcome.restored);
    if (!outcome.otherBase.empty())
        lines << QStringLiteral(
                     "Deník změn z minulého běhu patří k jiné podobě tohoto souboru, "
                     "proto nebyl použit. Je uschován jako %1.")
                     .arg(QString::fromStdString(outcome.otherBase));
    if (!outcome.unreadable.empty())
        lines << QStringLiteral(
                     "Deník změn z minulého běhu je poškozený nebo nesedí na soubor, "
                     "proto nebyl použit. Je uschován jako %1.")
                     .arg(QString::fromStdString(outcome.unreadable));
    if (!lines.isEmpty())
        form1_.dialogs().Message(lines.join(u'\n'), QStringLiteral("Upozornenie"),
                                 forms::Buttons::Ok);
    if (!outcome.failure.empty()) JournalFailed(outcome.failure);
}

void TdmZB::DetachJournal() {
    journal_.Detach();
}

void TdmZB::DiscardJournal() {
    journal_.Discard();
}

void TdmZB::JournalFailed(const std::string& error) {
    form1_.dialogs().Message(QStringLiteral("Deník změn nelze zapsat (%1). Editor pracuje dál, "
                                            "ale neuložené změny by po pádu nebyly obnoveny.")
                                 .arg(QString::fromLocal8Bit(error)),
                             QStringLiteral("Upozornenie"), forms::Buttons::Ok);
}

void TdmZB::PoRolovani() {
    UpravVizaz();
}

void TdmZB::UpravVizaz() {
    auto& ui = form1_.ui;
    // A closed store, a missing picture field and a null picture all count as no picture.
    const db::Field* picture = cdsZB.Active() ? cdsZB.FindField(db::kPictureField) : nullptr;
    const bool none = picture == nullptr || picture->IsNull();
    const QRect grid = ui.DBGrid1->geometry();
    const QRect text = ui.DBRichEdit1->geometry();
    const int image = none ? 0 : ui.DBImage1->height();
    ui.DBImage1->setVisible(!none);
    // The text takes the grid's height less the picture's. With the grid at y 40 and 300 high, a
    // picture 120 high puts the text at y 160 with height 180; without one it gets y 40 and height
    // 300.
    ui.DBRichEdit1->setGeometry(text.x(), grid.y() + image, text.width(), grid.height() - image);
}

void TdmZB::BeforeLoad(const QString& fileName) {
    // Released before the test below, so that this object's own lock is not held while it asks
    // about other editors.
    lock_.Release();
    keeper_.Forget();
    if (files::LockedElsewhere(zemboria::NameToBytes(fileName)))
        form1_.dialogs().Message(
            QStringLiteral("Databáze %1 je otevřená i v jiném okně editoru. Obě verze se "
                           "zachovají: co jedno okno uloží, to druhé před svým uložením "
                           "uschová jako zálohu.")
                .arg(fileName),
            QStringLiteral("Upozornenie"), forms::Buttons::Ok);
}

void TdmZB::AfterLoad(const QString& fileName) {
    const std::string name = zemboria::NameToBytes(fileName);
    lock_ = files::FileLock::Hold(name);
    // A closed store has no record count to give, so -1 stands for it.
    keeper_.Seen(name, cdsZB.Active() ? cdsZB.RecordCount() : -1);
}

std::optional<QString> TdmZB::SaveCollection(const QString& fileName, bool emptying) {
    const std::string name = zemboria::NameToBytes(fileName);
    if (!cdsZB.Active()) {
        cdsZB.SaveToFile(name);  // writes nothing
        if (const auto error = journal_.Saved(name)) JournalFailed(*error);
        return std::nullopt;
    }
    // Must come before the write, while the old file is still on disk to be kept.
    const backups::Keeper::Kept kept = keeper_.BeforeSave(name, cdsZB.RecordCount(), emptying);
    try {
        cdsZB.SaveToFile(name);
    } catch (...) {
        // The keeper gets back what BeforeSave returned, and the caller still sees the exception.
        // The journal is not told of a save, so it does not start again.
        keeper_.SaveFailed(kept);
        throw;
    }
    // The lock stays on the file it was taken on; a save that renamed a new one into place
    // takes it again there, and Save as moves it to the new name.
    lock_ = files::FileLock::Hold(name);
    keeper_.AfterSave(name, kept, cdsZB.RecordCount());
    if (const auto error = journal_.Saved(name)) JournalFailed(*error);
    if (kept.outsideChange && kept.backup) return QString::fromStdString(*kept.backup);
    return std::nullopt;
}
