#include "Unit4.h"

#include <QKeyEvent>
#include <QScrollBar>
#include <QStyle>

#include "forms/Guard.h"
#include "forms/ModalResult.h"
#include "richtext/DocumentFile.h"

namespace {

// At design size: the strip below the text that holds the OK button, the button's top, and its
// centre, which keeps its fraction of the client width.
constexpr int kButtonStrip = 33;
constexpr int kButtonTop = 246;
constexpr int kButtonCentre = 278;

}  // namespace

TForm4::TForm4(forms::Dialogs& dialogs, QWidget* parent) : QDialog(parent) {
    ui.setupUi(this);
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                   Qt::WindowMinMaxButtonsHint | Qt::WindowCloseButtonHint);
    resize(kClientSize);
    move(kFirstPosition);
    ui.BitBtn1->setIcon(style()->standardIcon(QStyle::SP_DialogOkButton));
    ui.BitBtn1->setFocus(Qt::OtherFocusReason);
    // Plain text, and RTF text without a font of its own, show in the window's font.
    ui.RichEdit1->document()->setDefaultFont(font());
    ui.RichEdit1->setAccessibleName(windowTitle());
    ui.RichEdit1->setAccessibleDescription(QStringLiteral("Text nápovědy"));
    connect(ui.BitBtn1, &QPushButton::clicked, this, [this] { done(forms::mrOk); });
    forms::Guard(dialogs, [this] { Pomoc(); });
}

TForm4::~TForm4() = default;

int TForm4::ShowModal() {
    return forms::RunModal(*this);
}

void TForm4::Pomoc() {
    richtext::LoadDocumentFile(*ui.RichEdit1->document(), kHelpFile);
    ui.RichEdit1->moveCursor(QTextCursor::Start);
}

void TForm4::keyPressEvent(QKeyEvent* event) {
    const bool enter = event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
    // No cancel button, so Esc does nothing; Enter in the text does not reach the OK button.
    if (event->modifiers() == Qt::NoModifier || event->modifiers() == Qt::KeypadModifier) {
        if (event->key() == Qt::Key_Escape || (enter && focusWidget() == ui.RichEdit1)) {
            event->accept();
            return;
        }
    }
    // The read-only text scrolls to its ends with Home and End; Ctrl+Home and Ctrl+End, the usual
    // keys for the start and end of a text, reach here unused and do the same.
    if (event->modifiers() == Qt::ControlModifier &&
        (event->key() == Qt::Key_Home || event->key() == Qt::Key_End)) {
        ui.RichEdit1->verticalScrollBar()->triggerAction(event->key() == Qt::Key_Home
                                                             ? QAbstractSlider::SliderToMinimum
                                                             : QAbstractSlider::SliderToMaximum);
        event->accept();
        return;
    }
    QDialog::keyPressEvent(event);
}

void TForm4::resizeEvent(QResizeEvent* event) {
    QDialog::resizeEvent(event);
    const int w = width();
    const int h = height();
    ui.RichEdit1->setGeometry(0, 0, w, std::max(h - kButtonStrip, 0));
    const QSize button = ui.BitBtn1->size();
    const int centre =
        int((qint64(kButtonCentre) * w + kClientSize.width() / 2) / kClientSize.width());
    ui.BitBtn1->move(centre - button.width() / 2, h - (kClientSize.height() - kButtonTop));
}
