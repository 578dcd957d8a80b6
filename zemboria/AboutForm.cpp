/*
 * Builds the About box at a fixed size, centres it on its screen and runs it modally. The OK
 * button ends the dialog with mrOk, and a plain Esc is swallowed before QDialog can act on it.
 */
#include "AboutForm.h"

#include <QKeyEvent>
#include <QScreen>
#include <QWindow>

#include "SharpPictures.h"
#include "forms/ModalResult.h"

TAboutBox::TAboutBox(QWidget* parent) : QDialog(parent) {
    // Registers the compiled-in resources; the icon loaded below has its path in them.
    Q_INIT_RESOURCE(zemboria);
    ui.setupUi(this);
    ui.ProgramIcon->setAccessibleName(QStringLiteral("Ikona programu"));
    zemboria::ShowSharpIcon(ui.ProgramIcon, QStringLiteral(":/zemboria/zemboria.png"));
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                   Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint);
    setFixedSize(kClientSize);
    for (QLabel* label : {ui.ProductName, ui.Label1, ui.Version, ui.Label2, ui.Copyright})
        label->adjustSize();
    // Word-wrapped: the width stays, the height follows the text.
    ui.Comments->setFixedHeight(ui.Comments->heightForWidth(ui.Comments->width()));
    connect(ui.OKButton, &QPushButton::clicked, this, [this] { done(forms::mrOk); });
}

TAboutBox::~TAboutBox() = default;

int TAboutBox::ShowModal() {
    // The native window must exist before windowHandle() is asked for its frame margins.
    create();
    const QRect area = screen()->geometry();
    // The frame as far as the window system knows it now (it may add a frame only on show).
    const QSize outer = size().grownBy(windowHandle()->frameMargins());
    // With no frame known, a 1920 x 1080 screen at 0, 0 puts the 298 x 213 box at 811, 433.
    move(area.x() + (area.width() - outer.width()) / 2,
         area.y() + (area.height() - outer.height()) / 2);
    return forms::RunModal(*this);
}

void TAboutBox::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) {
        event->accept();
        return;
    }
    QDialog::keyPressEvent(event);
}
