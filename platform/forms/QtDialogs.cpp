#include "forms/QtDialogs.h"

#include <QApplication>
#include <QColorDialog>
#include <QDialog>
#include <QDialogButtonBox>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QFontDialog>
#include <QFontInfo>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QMessageBox>
#include <QPixmap>
#include <QPrintDialog>
#include <QPushButton>
#include <QScreen>
#include <QVBoxLayout>

#include "forms/FileDialog.h"
#include "forms/FileTypesByName.h"
#include "forms/ModalResult.h"
#include "forms/PrinterSetupDialog.h"

namespace forms {

namespace {

QMessageBox::Icon IconOf(Icon icon) {
    switch (icon) {
        case Icon::Information:
            return QMessageBox::Information;
        case Icon::Warning:
            return QMessageBox::Warning;
        case Icon::Question:
            return QMessageBox::Question;
        case Icon::Stop:
            return QMessageBox::Critical;
        case Icon::None:
            break;
    }
    return QMessageBox::NoIcon;
}

// A file name confirmed from the name field's completion list leaves the list open, holding the
// keyboard, until the dialog is destroyed, and the dialog's destructor first writes its settings
// (slow on a busy disk). Keys typed meanwhile went to the list's window and were lost, and a
// refusal's message box would not get them either. Hidden, the list gives the keyboard back at
// once. A popup still open then is the dialog's: the modal dialog kept every other window from
// opening one.
void CloseLeftoverPopups() {
    while (QWidget* popup = QApplication::activePopupWidget()) {
        popup->hide();
        if (QApplication::activePopupWidget() == popup) break;
    }
}

// Runs the dialog once; whether a name was confirmed.
bool Confirmed(QFileDialog& dialog) {
    const bool accepted = dialog.exec() == QDialog::Accepted;
    CloseLeftoverPopups();
    return accepted;
}

std::optional<QString> RunFileDialog(QWidget* owner, const FileRequest& request,
                                     QFileDialog::AcceptMode mode) {
    FileTypesByName types;  // outlives the dialog, which uses it to its end
    QFileDialog dialog(owner, request.caption, request.folder);
    dialog.setIconProvider(&types);
    dialog.setAcceptMode(mode);
    // Any name is taken, and checked below once the default extension has found its file.
    dialog.setFileMode(QFileDialog::AnyFile);
    dialog.setOption(QFileDialog::DontConfirmOverwrite, !request.confirmOverwrite);
    if (!request.filter.isEmpty()) {
        dialog.setNameFilters(NameFilters(request.filter));
        // The filter list shows the descriptions alone, as the patterns are spelled out for case.
        dialog.setOption(QFileDialog::HideNameFilterDetails);
    }
    if (!request.fileName.isEmpty()) dialog.selectFile(request.fileName);
    // The dialog stays open until its requirement is met or the user cancels.
    while (Confirmed(dialog)) {
        const QString typed = dialog.selectedFiles().value(0);
        if (typed.isEmpty()) continue;
        const QString name = WithDefaultExtension(typed, request.defaultExt);
        const QFileInfo chosen(name);
        QString refusal;
        if (HasLineBreak(chosen.fileName()) || HasLineBreak(chosen.absolutePath()))
            refusal = QStringLiteral("A file name with a line break cannot be used:\n%1")
                          .arg(QString(name).replace(u'\n', u' ').replace(u'\r', u' '));
        else if (request.must == FileMust::ExistingFile && (!chosen.exists() || chosen.isDir()))
            refusal = QStringLiteral("%1\nFile not found.\nCheck the file name and try again.")
                          .arg(chosen.fileName());
        else if (request.must == FileMust::ExistingFolder && !chosen.absoluteDir().exists())
            refusal = QStringLiteral("The folder does not exist:\n%1")
                          .arg(QDir::toNativeSeparators(chosen.absolutePath()));
        if (refusal.isEmpty()) return name;
        QMessageBox::warning(&dialog, dialog.windowTitle(), refusal);
    }
    return std::nullopt;
}

// A message box without an owner centred on the screen. QDialog places a box before the box
// has computed its final size, so it is placed again once shown.
class MessageBox : public QMessageBox {
  public:
    using QMessageBox::QMessageBox;

  protected:
    void showEvent(QShowEvent* event) override {
        QMessageBox::showEvent(event);
        if (parentWidget() || !screen()) return;
        const QRect area = screen()->availableGeometry();
        const QSize outer = frameGeometry().size();
        move(area.x() + (area.width() - outer.width()) / 2,
             area.y() + (area.height() - outer.height()) / 2);
    }
};

QIcon Swatch(const QColor& color) {
    QPixmap pixmap(16, 16);
    pixmap.fill(color.isValid() ? color : QColor(Qt::black));
    return QIcon(pixmap);
}

}  // namespace

// File name patterns compare letters exactly on this system; an extension written in capitals
// (as the default ".CDS") must match a lower-case pattern all the same: "*.cds" ->
// "*.[cC][dD][sS]".
QString AnyCase(const QString& pattern) {
    QString out;
    for (const QChar c : pattern) {
        if (c.toLower() != c.toUpper())
            out += u'[' + QString(c.toLower()) + QString(c.toUpper()) + u']';
        else
            out += c;
    }
    return out;
}

QStringList NameFilters(const QString& filter) {
    const QStringList parts = filter.split(u'|');
    QStringList filters;
    for (qsizetype i = 0; i + 1 < parts.size(); i += 2) {
        QStringList patterns = parts[i + 1].split(u';', Qt::SkipEmptyParts);
        for (QString& p : patterns) p = AnyCase(p);
        filters << QStringLiteral("%1 (%2)").arg(parts[i], patterns.join(u' '));
    }
    return filters;
}

int QtDialogs::ShowMessage(QWidget* owner, const MessageRequest& request) {
    MessageBox box(IconOf(request.icon), request.caption, request.text, QMessageBox::NoButton,
                   owner);
    box.setWindowModality(Qt::ApplicationModal);
    QPushButton* ok = box.addButton(QStringLiteral("OK"), QMessageBox::AcceptRole);
    box.setDefaultButton(ok);
    if (request.buttons == Buttons::OkCancel)
        box.setEscapeButton(box.addButton(QStringLiteral("Cancel"), QMessageBox::RejectRole));
    else
        box.setEscapeButton(ok);
    box.exec();
    if (box.clickedButton() == ok) return mrOk;
    return request.buttons == Buttons::Ok ? mrOk : mrCancel;
}

std::optional<QString> QtDialogs::OpenFileName(QWidget* owner, const FileRequest& request) {
    return RunFileDialog(owner, request, QFileDialog::AcceptOpen);
}

std::optional<QString> QtDialogs::SaveFileName(QWidget* owner, const FileRequest& request) {
    return RunFileDialog(owner, request, QFileDialog::AcceptSave);
}

namespace {

// The dialog shows a stand-in for a family this system lacks, and may drop a style it cannot
// show in the stand-in: what the user left as shown keeps its stored value.
QFont ChangedFont(const QFont& stored, const QFont& shown, const QFont& current) {
    if (current.family() != shown.family()) return current;
    QFont font = stored;
    if (current.pointSizeF() != shown.pointSizeF()) font.setPointSizeF(current.pointSizeF());
    if (current.weight() != shown.weight()) font.setWeight(current.weight());
    if (current.italic() != shown.italic()) font.setItalic(current.italic());
    if (current.underline() != shown.underline()) font.setUnderline(current.underline());
    if (current.strikeOut() != shown.strikeOut()) font.setStrikeOut(current.strikeOut());
    return font;
}

// Qt's font dialog embedded in another: its own ways out (Enter in its lists, Esc) close the
// outer dialog, which would otherwise stay open without the chooser.
class EmbeddedFontDialog : public QFontDialog {
  public:
    EmbeddedFontDialog(const QFont& font, QDialog& outer)
        : QFontDialog(font, &outer), outer_(outer) {}

    void done(int result) override { outer_.done(result); }

  protected:
    void keyPressEvent(QKeyEvent* event) override {
        const bool enter = event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
        if (enter && (event->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier) {
            outer_.accept();
            return;
        }
        QFontDialog::keyPressEvent(event);
    }

  private:
    QDialog& outer_;
};

// The font as the dialog can show it: a family this system lacks ("MS Sans Serif", "Arial") by
// the family that really draws it, so that its own styles (bold among them) are offered.
QFont ShownFont(const QFont& stored) {
    const QFontInfo real(stored);
    QFont shown = stored;
    shown.setFamilies({real.family()});
    // By its own name: the dialog takes a style named otherwise ("Book") for another one.
    shown.setStyleName(real.styleName());
    return shown;
}

}  // namespace

std::optional<FontChoice> QtDialogs::ChooseFont(QWidget* owner, const FontChoice& initial) {
    // Qt's font dialog has the style and effects but no colour: it is embedded here beside a
    // colour button.
    QDialog dialog(owner);
    dialog.setWindowTitle(QStringLiteral("Font"));
    auto* fonts = new EmbeddedFontDialog(ShownFont(initial.font), dialog);
    fonts->setOptions(QFontDialog::NoButtons | QFontDialog::DontUseNativeDialog);
    fonts->setWindowFlags(Qt::Widget);
    const QFont shown = fonts->currentFont();
    QColor color = initial.color;
    auto* colorButton = new QPushButton(Swatch(color), QStringLiteral("Color..."), &dialog);
    QObject::connect(colorButton, &QPushButton::clicked, &dialog, [&] {
        const QColor chosen = QColorDialog::getColor(color, &dialog);
        if (!chosen.isValid()) return;
        color = chosen;
        colorButton->setIcon(Swatch(color));
    });
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, &dialog);
    buttons->button(QDialogButtonBox::Ok)->setDefault(true);
    QObject::connect(buttons, &QDialogButtonBox::accepted, &dialog, &QDialog::accept);
    QObject::connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
    auto* row = new QHBoxLayout;
    row->addWidget(colorButton);
    row->addStretch();
    row->addWidget(buttons);
    auto* layout = new QVBoxLayout(&dialog);
    layout->addWidget(fonts);
    layout->addLayout(row);
    if (RunModal(dialog) != mrOk) return std::nullopt;
    return FontChoice{ChangedFont(initial.font, shown, fonts->currentFont()), color};
}

bool QtDialogs::PrinterSetup(QWidget* owner, QPrinter& printer) {
    PrinterSetupDialog dialog(printer, owner);
    return dialog.exec() == QDialog::Accepted;
}

bool QtDialogs::Print(QWidget* owner, QPrinter& printer) {
    QPrintDialog dialog(&printer, owner);
    return dialog.exec() == QDialog::Accepted;
}

}  // namespace forms
