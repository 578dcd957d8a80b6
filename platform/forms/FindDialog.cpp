/*
 * Lays out a find dialog and leaves the searching itself to an outside handler. The constructor
 * ties the Find Next button to the text, so that it is enabled only while there is something to
 * look for. A press goes through findNext() to the handler, which gets no arguments and can read
 * the text and the two boxes through the getters.
 */
#include "FindDialog.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace forms {

FindDialog::FindDialog(QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint |
                          Qt::CustomizeWindowHint) {
    setWindowTitle(QStringLiteral("Find"));
    setModal(false);

    auto* label = new QLabel(QStringLiteral("Fi&nd what:"), this);
    text_ = new QLineEdit(this);
    text_->setMaxLength(kMaxFindText);
    label->setBuddy(text_);
    wholeWord_ = new QCheckBox(QStringLiteral("Match &whole word only"), this);
    matchCase_ = new QCheckBox(QStringLiteral("Match &case"), this);
    findNext_ = new QPushButton(QStringLiteral("&Find Next"), this);
    cancel_ = new QPushButton(QStringLiteral("Cancel"), this);
    findNext_->setDefault(true);
    findNext_->setEnabled(false);

    auto* grid = new QGridLayout(this);
    grid->addWidget(label, 0, 0);
    grid->addWidget(text_, 0, 1);
    auto* boxes = new QVBoxLayout;
    boxes->addWidget(wholeWord_);
    boxes->addWidget(matchCase_);
    boxes->addStretch();
    grid->addLayout(boxes, 1, 0, 1, 2);
    auto* buttons = new QVBoxLayout;
    buttons->addWidget(findNext_);
    buttons->addWidget(cancel_);
    buttons->addStretch();
    // The buttons span both rows in the third column, beside the text and the check boxes.
    grid->addLayout(buttons, 0, 2, 2, 1);
    grid->setColumnMinimumWidth(1, 180);
    setFixedSize(sizeHint());

    connect(text_, &QLineEdit::textChanged, this,
            [this](const QString& text) { findNext_->setEnabled(!text.isEmpty()); });
    connect(findNext_, &QPushButton::clicked, this, [this] { findNext(); });
    connect(cancel_, &QPushButton::clicked, this, [this] { hide(); });
}

void FindDialog::execute(QPoint topLeft) {
    move(topLeft);
    show();
    raise();
    activateWindow();
    text_->setFocus();
    // Selecting the old text lets the next typed character replace it.
    text_->selectAll();
}

QString FindDialog::findText() const {
    return text_->text();
}

void FindDialog::setFindText(const QString& text) {
    // A changed text also emits textChanged, which updates the Find Next button.
    text_->setText(text);
}

bool FindDialog::wholeWord() const {
    return wholeWord_->isChecked();
}

bool FindDialog::matchCase() const {
    return matchCase_->isChecked();
}

void FindDialog::setWholeWord(bool on) {
    wholeWord_->setChecked(on);
}

void FindDialog::setMatchCase(bool on) {
    matchCase_->setChecked(on);
}

void FindDialog::findNext() {
    // A direct call bypasses the disabled button, and calling an empty std::function would throw.
    if (text_->text().isEmpty() || !onFindNext_) return;
    onFindNext_();
}

}  // namespace forms
