#include "Unit2.h"

#include <QDir>

#include "../Unit1.h"
#include "db/DbError.h"

namespace {

// Journals of collections in folders that may not be written go here.
std::string StateFolder() {
    QString state = qEnvironmentVariable("XDG_STATE_HOME");
    if (state.isEmpty()) state = QDir::homePath() + QStringLiteral("/.local/state");
    return (state + QStringLiteral("/zemboria")).toStdString();
}

}  // namespace

TdmZB::TdmZB(db::EngineLoader& engine, TForm1& form1)
    : cdsZBOwner(db::ClientDataSet::MakeBuiltIn(engine, "cdsZB")),
      cdsZB(*cdsZBOwner),
      dsZB(&cdsZB),
      form1_(form1),
      journal_(cdsZB, StateFolder()) {
    journal_.onWriteFailure = [this](const std::string& error) { JournalFailed(error); };
    cdsZB.SetAfterScroll([this](db::ClientDataSet&) { PoRolovani(); });
    cdsZB.Open();
}

TdmZB::~TdmZB() {
    journal_.Detach();
    cdsZB.SetAfterScroll(nullptr);
}

void TdmZB::InitDB() {
    const QString fileName = form1_.DataPath + form1_.DataFile;
    bool loaded = false;
    try {
        cdsZB.LoadFromFile(zemboria::NameToBytes(fileName));
        loaded = true;
    } catch (const std::exception&) {
        // Whatever stopped the load (the store's own errors, memory for a huge file) ends alike.
    }
    if (!loaded) {
        form1_.dialogs().Message(QStringLiteral("Vytváram databázu"), QStringLiteral("Upozornenie"),
                                 forms::Buttons::Ok);
        cdsZB.CreateDataSet();
    }
    AttachJournal(fileName);
}

void TdmZB::AttachJournal(const QString& fileName) {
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
    const db::Field* picture = cdsZB.Active() ? cdsZB.FindField("Obrazky") : nullptr;
    const bool none = picture == nullptr || picture->IsNull();
    const QRect grid = ui.DBGrid1->geometry();
    const QRect text = ui.DBRichEdit1->geometry();
    const int image = none ? 0 : ui.DBImage1->height();
    ui.DBImage1->setVisible(!none);
    ui.DBRichEdit1->setGeometry(text.x(), grid.y() + image, text.width(), grid.height() - image);
}

void TdmZB::SaveCollection(const QString& fileName) {
    cdsZB.SaveToFile(zemboria::NameToBytes(fileName));
    if (const auto error = journal_.Saved(zemboria::NameToBytes(fileName))) JournalFailed(*error);
}
