// The main window's two searches: the key search of the search box and the text search of the
// find dialog.
#include <QLineEdit>

#include "DescriptionScan.h"
#include "FindAgain.h"
#include "SearchProgress.h"
#include "Unit1.h"
#include "db/BuiltInSchema.h"
#include "forms/FindDialog.h"
#include "forms/Guard.h"
#include "store/Unit2.h"
#include "text/Cp1250.h"

namespace {

constexpr int kFindDialogAboveWindow = 20;

}  // namespace

void TForm1::SetUpSearch() {
    FndDlg1 = new forms::FindDialog(this);
    FndDlg1->setObjectName(QStringLiteral("FndDlg1"));
    FndDlg1->setOnFindNext([this] { forms::Guard(dialogs_, [this] { FndDlg1Najdi(); }); });
    // Every change of the text: typed, deleted, pasted or set.
    forms::ConnectGuarded(ui.HladajEBX, &QLineEdit::textChanged, this, dialogs_,
                          [this] { NajdiKluc(); });
    forms::ConnectGuarded(ui.Hledej1, &QAction::triggered, this, dialogs_,
                          [this] { Hledej1Click(); });
    zemboria::InstallFindAgain(*this);
}

void TForm1::NajdiKluc() {
    db::ClientDataSet& cds = dmZB_->cdsZB;
    const db::LocateOptions options{.caseInsensitive = true, .partialKey = true};
    // A character that the keys' code page cannot hold is in no key; the search with an empty
    // text still posts a pending edit, as every search does, and finds nothing.
    const auto text = text::cp1250::FromUtf8(ui.HladajEBX->text().toStdString());
    cds.Locate(db::kKeyField, text.value_or(std::string()), options);
}

void TForm1::Hledej1Click() {
    FndDlg1->execute(
        QPoint(frameGeometry().left(), frameGeometry().top() - kFindDialogAboveWindow));
}

bool TForm1::SelectNextInView(const QString& what, textfind::FindFlags flags) {
    controls::DBRichEdit& view = *ui.DBRichEdit1;
    const int start =
        view.selectionLength() != 0 ? view.selectionStart() + view.selectionLength() : 0;
    const int pos = view.find(what, start, view.textLength() - start, flags);
    if (pos == -1) return false;
    // The focus within the main window: an open find dialog stays the window that takes the keys.
    view.setFocus();
    view.setSelection(pos, int(what.size()));
    return true;
}

// Searches as if each record were loaded into the description view in turn, but loads only the
// record with the hit, or, when there is none, the last one: the end state is the same.
void TForm1::FndDlg1Najdi() {
    db::ClientDataSet& cds = dmZB_->cdsZB;
    // A closed store fails with its own message rather than reporting nothing found.
    cds.RecordCount();
    const textfind::FindFlags flags{.matchCase = FndDlg1->matchCase(),
                                    .wholeWord = FndDlg1->wholeWord()};
    const QString what = FndDlg1->findText();
    const db::Field* description = cds.FindField(ui.DBRichEdit1->dataField().toStdString());
    const int field = description ? description->Index() : -1;

    std::unique_ptr<zemboria::SearchProgress> progress;
    while (!cds.Eof()) {
        if (SelectNextInView(what, flags)) return;
        // The first move resolves a pending change exactly as the record-by-record walk would.
        cds.Next();
        if (cds.Eof()) break;
        if (!progress)
            progress = std::make_unique<zemboria::SearchProgress>(
                this, cds.RecNo(), cds.RecordCount(), searchProgressDelayMs);
        const search::ScanResult found =
            search::ScanDescriptions(cds, field, cds.RecNo(), what, flags,
                                     [&](int64_t at) { return progress->KeepGoing(at); });
        switch (found.outcome) {
            case search::ScanResult::Found:
            case search::ScanResult::Stopped:
                if (found.position != cds.RecNo()) cds.MoveTo(found.position);
                if (found.outcome == search::ScanResult::Stopped) return;
                break;  // the view selects the hit
            case search::ScanResult::NotFound: {
                const int64_t last = cds.RecordCount() - 1;
                if (cds.RecNo() != last) cds.MoveTo(last);
                cds.Next();
                break;
            }
        }
    }
    progress.reset();  // the message stands alone
    dialogs_.Message(QStringLiteral("Žádný další výskyt hledaného výrazu !"),
                     QStringLiteral("Upozornění"), forms::Buttons::Ok);
}
