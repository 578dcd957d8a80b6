#include "Unit2.h"


#include "../Unit1.h"
#include "db/DbError.h"

TdmZB::TdmZB(db::EngineLoader& engine, TForm1& form1)
    : cdsZBOwner(db::ClientDataSet::MakeBuiltIn(engine, "cdsZB")),
      cdsZB(*cdsZBOwner),
      dsZB(&cdsZB),
      form1_(form1) {
    cdsZB.SetAfterScroll([this](db::ClientDataSet&) { PoRolovani(); });
    cdsZB.Open();
}

TdmZB::~TdmZB() {
    cdsZB.SetAfterScroll(nullptr);
}

void TdmZB::InitDB() {
    const QString fileName = form1_.DataPath + form1_.DataFile;
    try {
        cdsZB.LoadFromFile(zemboria::NameToBytes(fileName));
        return;
    } catch (const std::exception&) {
        // Whatever stopped the load (the store's own errors, memory for a huge file) ends alike.
    }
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

void TdmZB::SaveCollection(const QString& fileName) {
    cdsZB.SaveToFile(zemboria::NameToBytes(fileName));
}
