/*
 * Connects a key edit, a picture and a rich-text control to the data module's single data source,
 * so all three work on the same current record. The constructor builds the form, binds the
 * controls, fills two popup menus and then connects buttons, actions and context-menu requests to
 * short handlers that act on the controls. ShowModal runs the dialog, and each showing puts the
 * focus in the key field. Every way out ends in done() with a modal result, from which the caller
 * decides what happens to the record.
 */
#include "Unit3.h"

#include <QApplication>
#include <QClipboard>
#include <QMimeData>
#include <QShowEvent>
#include <QStyle>
#include <QTextCharFormat>
#include <QTextCursor>
#include <QTextDocument>

#include "Accessibility.h"
#include "FormatShortcuts.h"
#include "db/BuiltInSchema.h"
#include "forms/Dialogs.h"
#include "forms/Guard.h"
#include "forms/ModalResult.h"
#include "store/Unit2.h"

// setupUi must come first, because it creates the widgets and actions that all the later steps
// use.
TDetail::TDetail(TdmZB& dmZB, forms::Dialogs& dialogs, QWidget* parent)
    : QDialog(parent), dmZB_(dmZB), dialogs_(dialogs) {
    ui.setupUi(this);
    // CustomizeWindowHint switches off the default title-bar set, so just the title, system menu
    // and close box remain. There is no maximize button, which suits the fixed size below.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                   Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint);
    setFixedSize(kClientSize);
    move(kFirstPosition);
    ui.BitBtn1->setIcon(style()->standardIcon(QStyle::SP_DialogOkButton));
    ui.BitBtn2->setIcon(style()->standardIcon(QStyle::SP_DialogCancelButton));

    ui.DBEdit1->setDataSource(&dmZB.dsZB);
    ui.DBEdit1->setDataField(QString::fromLatin1(db::kKeyField));
    ui.DBImage1->setDataSource(&dmZB.dsZB);
    ui.DBImage1->setDataField(QString::fromLatin1(db::kPictureField));
    ui.DBRichEdit1->setDataSource(&dmZB.dsZB);
    ui.DBRichEdit1->setDataField(QString::fromLatin1(db::kDescriptionField));
    ui.DBEdit1->setDialogs(&dialogs);
    ui.DBImage1->setDialogs(&dialogs);
    ui.DBRichEdit1->setDialogs(&dialogs);
    zemboria::InstallAccessibleInterfaces();
    zemboria::NameByLabel(ui.Label1, ui.DBEdit1);
    zemboria::NameByLabel(ui.Label2, ui.DBImage1);
    zemboria::NameByLabel(ui.Label3, ui.DBRichEdit1);
    zemboria::InstallFormatShortcuts(*ui.DBRichEdit1);

    BuildMenus();
    ConnectHandlers();
}

TDetail::~TDetail() = default;

// The same QAction objects go into the popup and onto the control. A popup that is closed does not
// make its actions' shortcuts work; adding them to the control does, and an enabled state set on
// an action shows in both places.
void TDetail::BuildMenus() {
    ObrPop = new QMenu(this);
    ObrPop->setObjectName(QStringLiteral("ObrPop"));
    ObrPop->addActions({ui.Vystrihni2, ui.Skopruj2, ui.Vlo2, ui.Sma2});
    ui.DBImage1->addActions(ObrPop->actions());

    REPop = new QMenu(this);
    REPop->setObjectName(QStringLiteral("REPop"));
    REPop->addActions({ui.Zpt1, ui.N2, ui.Vystrihni1, ui.Skopruj1, ui.Vlo1, ui.Sma1, ui.Oznavechno1,
                       ui.Zruoznaenie1, ui.N1, ui.Font1});
    ui.DBRichEdit1->addActions(REPop->actions());
}

void TDetail::ConnectHandlers() {
    // Binds the receiver and dialogs_ once, so no connection in this method can be made without
    // the guard.
    const auto guarded = [this](auto* sender, auto signal, auto handler) {
        forms::ConnectGuarded(sender, signal, this, dialogs_, std::move(handler));
    };
    guarded(ui.BitBtn1, &QPushButton::clicked, [this] { done(forms::mrOk); });
    guarded(ui.BitBtn2, &QPushButton::clicked, [this] { done(forms::mrCancel); });
    // Prilep and VymazObr each serve a button here and a menu action below, so a change to either
    // alters both.
    guarded(ui.AddObr, &QPushButton::clicked, [this] { Prilep(); });
    guarded(ui.DelObr, &QPushButton::clicked, [this] { VymazObr(); });

    guarded(ui.Vystrihni2, &QAction::triggered, [this] { ObrVystrihni(); });
    guarded(ui.Skopruj2, &QAction::triggered, [this] { ObrKopiruj(); });
    guarded(ui.Vlo2, &QAction::triggered, [this] { Prilep(); });
    guarded(ui.Sma2, &QAction::triggered, [this] { VymazObr(); });

    guarded(ui.Zpt1, &QAction::triggered, [this] { REUndo(); });
    guarded(ui.Vystrihni1, &QAction::triggered, [this] { REPopCut(); });
    guarded(ui.Skopruj1, &QAction::triggered, [this] { REPopCopy(); });
    guarded(ui.Vlo1, &QAction::triggered, [this] { REPopPaste(); });
    guarded(ui.Sma1, &QAction::triggered, [this] { REZmaz(); });
    guarded(ui.Oznavechno1, &QAction::triggered, [this] { REOznVsetko(); });
    guarded(ui.Zruoznaenie1, &QAction::triggered, [this] { REDeselectAll(); });
    guarded(ui.Font1, &QAction::triggered, [this] { REFont(); });

    // Qt emits this signal only under the CustomContextMenu policy. The actions are updated before
    // popup() so the menu opens with the current state, and the position arrives in the control's
    // coordinates, hence mapToGlobal.
    guarded(ui.DBImage1, &QWidget::customContextMenuRequested, [this](const QPoint& at) {
        ObrPopNastav();
        ObrPop->popup(ui.DBImage1->mapToGlobal(at));
    });
    guarded(ui.DBRichEdit1, &QWidget::customContextMenuRequested, [this](const QPoint& at) {
        REPopNastav();
        REPop->popup(ui.DBRichEdit1->mapToGlobal(at));
    });
}

int TDetail::ShowModal() {
    return forms::RunModal(*this);
}

// Esc and the close box arrive here. QDialog's own reject() would end with 0, which is not among
// the results ShowModal promises; mrCancel makes them equal to the Cancel button.
void TDetail::reject() {
    done(forms::mrCancel);
}

// Spontaneous show events come from the window system, for example when a minimized window is
// restored; those leave the focus where the user had it.
void TDetail::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    if (!event->spontaneous()) Inicializuj();
}

void TDetail::Inicializuj() {
    ui.DBEdit1->setFocus(Qt::OtherFocusReason);
}

bool TDetail::hasPicture() const {
    return ui.DBImage1->hasPicture();
}

void TDetail::Prilep() {
    ui.DBImage1->pasteFromClipboard();
}

void TDetail::VymazObr() {
    ui.DBImage1->clearPicture();
}

void TDetail::ObrKopiruj() {
    ui.DBImage1->copyToClipboard();
}

void TDetail::ObrVystrihni() {
    ui.DBImage1->cutToClipboard();
}

// Vlo2 is left alone, since pasting does not need a picture in the field.
void TDetail::ObrPopNastav() {
    const bool picture = hasPicture();
    ui.Vystrihni2->setEnabled(picture);
    ui.Skopruj2->setEnabled(picture);
    ui.Sma2->setEnabled(picture);
}

// Of Oznavechno1 and Zruoznaenie1 exactly one is visible: select all without a selection, deselect
// with one.
void TDetail::REPopNastav() {
    const bool selection = ui.DBRichEdit1->selectionLength() != 0;
    ui.Vystrihni1->setEnabled(selection);
    ui.Skopruj1->setEnabled(selection);
    ui.Sma1->setEnabled(selection);
    ui.Oznavechno1->setVisible(!selection);
    ui.Zruoznaenie1->setVisible(selection);
    ui.Zpt1->setEnabled(ui.DBRichEdit1->document()->isUndoAvailable());
}

void TDetail::REUndo() {
    ui.DBRichEdit1->undo();
}

void TDetail::REPopCut() {
    ui.DBRichEdit1->cut();
}

void TDetail::REPopCopy() {
    ui.DBRichEdit1->copy();
}

void TDetail::REPopPaste() {
    ui.DBRichEdit1->paste();
}

// Unlike REPopCut this leaves the clipboard as it was. textCursor() returns a copy, so the cursor
// is set back afterwards; without a selection nothing is removed.
void TDetail::REZmaz() {
    QTextCursor cursor = ui.DBRichEdit1->textCursor();
    cursor.removeSelectedText();
    ui.DBRichEdit1->setTextCursor(cursor);
}

void TDetail::REOznVsetko() {
    ui.DBRichEdit1->selectAll();
}

// setPosition moves the anchor too, which collapses the selection to its start: with characters 5
// to 9 selected, the cursor ends at 5. That place may be scrolled out of view, hence the last
// call.
void TDetail::REDeselectAll() {
    QTextCursor cursor = ui.DBRichEdit1->textCursor();
    cursor.setPosition(cursor.selectionStart());
    ui.DBRichEdit1->setTextCursor(cursor);
    ui.DBRichEdit1->ensureCursorVisible();
}

// The present format is the starting point, so properties other than font and foreground carry
// over to the new one. Text without a foreground of its own offers black, the default QBrush
// colour, and OK then sets that colour explicitly. Cancel changes nothing.
void TDetail::REFont() {
    controls::DBRichEdit& edit = *ui.DBRichEdit1;
    QTextCharFormat target = edit.fontFormat();
    const std::optional<forms::FontChoice> chosen =
        dialogs_.ChooseFont(this, {target.font(), target.foreground().color()});
    if (!chosen) return;
    target.setFont(chosen->font);
    target.setForeground(chosen->color);
    edit.setFontFormat(target);
}
