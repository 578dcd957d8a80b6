#include "DBRichEdit.h"

#include <QFocusEvent>
#include <QKeyEvent>
#include <QMimeData>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextDocumentFragment>

#include "db/Field.h"
#include "richtext/DocumentFormats.h"
#include "richtext/DocumentReader.h"
#include "richtext/DocumentWriter.h"

namespace controls {

DBRichEdit::DBRichEdit(QWidget* parent)
    : QTextEdit(parent),
      link_(
          *this, [this] { load(); }, [this] { save(); }) {
    setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setLineWrapMode(QTextEdit::WidgetWidth);
    setTabChangesFocus(false);
    setLayoutDirection(Qt::LeftToRight);
    defaultFormat_.setFont(richtext::DescriptionFont());
    applyDefaultFormat();
    connect(document(), &QTextDocument::contentsChanged, this, [this] { contentChanged(); });
}

void DBRichEdit::setDataSource(db::DataSource* source) {
    link_.SetDataSource(source);
}

void DBRichEdit::setDataField(const QString& name) {
    link_.setFieldName(name);
}

void DBRichEdit::applyDefaultFormat() {
    const bool wasLoading = std::exchange(loading_, true);
    // Setting even the same font lays the whole document out again: every record move would
    // pay for its description's layout twice.
    if (document()->defaultFont() != defaultFormat_.font())
        document()->setDefaultFont(defaultFormat_.font());
    const QColor text = defaultFormat_.hasProperty(QTextFormat::ForegroundBrush)
                            ? defaultFormat_.foreground().color()
                            : QPalette().color(QPalette::Text);
    if (palette().color(QPalette::Text) != text) {
        QPalette pal = palette();
        pal.setColor(QPalette::Text, text);
        setPalette(pal);
    }
    if (document()->isEmpty()) setCurrentCharFormat(defaultFormat_);
    loading_ = wasLoading;
}

void DBRichEdit::load() {
    loading_ = true;
    const db::Field* field = link_.field();
    std::string bytes = field ? field->AsBytes() : std::string();
    // The description the document already holds, unchanged since it was read (a key search that
    // stays on the record): reading it again would give the same document, so only the state a
    // load leaves is set again below.
    if (readBytes_ && *readBytes_ == bytes) {
        // Reading empties the document first, which scrolls the view to its start.
        verticalScrollBar()->setValue(0);
        horizontalScrollBar()->setValue(0);
    } else {
        readBytes_.reset();
        try {
            richtext::ReadDescription(*document(), bytes);
            readBytes_ = std::move(bytes);
        } catch (const std::exception&) {
            // The reader falls back to plain text itself; anything else leaves the view empty.
            document()->clear();
        }
    }
    setTextCursor(QTextCursor(document()));
    applyDefaultFormat();
    // A fresh record has nothing to undo, also not the default format given to an empty one.
    document()->clearUndoRedoStacks();
    document()->setModified(false);
    ensureCursorVisible();
    loading_ = false;
}

void DBRichEdit::save() {
    db::Field* field = link_.field();
    if (field) field->SetBytes(richtext::WriteRtf(*document()));
}

void DBRichEdit::contentChanged() {
    if (loading_) return;
    readBytes_.reset();
    if (isReadOnly()) return;
    bool accepted = false;
    guarded([&] {
        accepted = link_.field() && link_.beginChange();
        if (accepted) link_.Modified();
    });
    // Not editable now: show what the store holds again; later, as the document is in the
    // middle of a change.
    if (!accepted)
        QMetaObject::invokeMethod(
            this, [this] { load(); }, Qt::QueuedConnection);
}

QString DBRichEdit::plainText() const {
    return document()->toPlainText();
}

int DBRichEdit::textLength() const {
    return int(plainText().size());
}

int DBRichEdit::selectionStart() const {
    return textCursor().selectionStart();
}

int DBRichEdit::selectionLength() const {
    const QTextCursor cursor = textCursor();
    return cursor.selectionEnd() - cursor.selectionStart();
}

void DBRichEdit::setSelection(int start, int length) {
    const int end = textLength();
    start = std::clamp(start, 0, end);
    QTextCursor cursor(document());
    cursor.setPosition(start);
    cursor.setPosition(std::clamp(start + std::max(length, 0), start, end),
                       QTextCursor::KeepAnchor);
    setTextCursor(cursor);
    ensureCursorVisible();
}

int DBRichEdit::find(const QString& text, int start, int length, FindFlags flags) const {
    return findText(plainText(), text, start, length, flags);
}

void DBRichEdit::setDefaultFormat(const QTextCharFormat& format) {
    defaultFormat_ = format;
    applyDefaultFormat();
    contentChanged();
}

QTextCharFormat DBRichEdit::fontFormat() const {
    if (selectionLength() <= 0) return defaultFormat_;
    QTextCursor cursor(document());
    cursor.setPosition(selectionStart() + 1);
    QTextCharFormat format = defaultFormat_;
    format.merge(cursor.charFormat());
    return format;
}

void DBRichEdit::setFontFormat(const QTextCharFormat& format) {
    if (selectionLength() <= 0) {
        setDefaultFormat(format);
        return;
    }
    QTextCursor cursor = textCursor();
    cursor.mergeCharFormat(format);
}

bool DBRichEdit::event(QEvent* event) {
    // A read-only view passes Tab on to the next control; an editable one inserts it.
    if (event->type() == QEvent::KeyPress && isReadOnly()) {
        auto* key = static_cast<QKeyEvent*>(event);
        if (!(key->modifiers() & (Qt::ControlModifier | Qt::AltModifier))) {
            if (key->key() == Qt::Key_Tab) return focusNextPrevChild(true);
            if (key->key() == Qt::Key_Backtab) return focusNextPrevChild(false);
        }
    }
    // Editable, Tab is a character: Ctrl+Tab and Ctrl+Shift+Tab leave, as they leave the key list.
    if (event->type() == QEvent::KeyPress && !isReadOnly()) {
        auto* key = static_cast<QKeyEvent*>(event);
        const auto held = key->modifiers() & (Qt::ControlModifier | Qt::AltModifier);
        const bool tab = key->key() == Qt::Key_Tab || key->key() == Qt::Key_Backtab;
        const bool back = key->key() == Qt::Key_Backtab || (key->modifiers() & Qt::ShiftModifier);
        if (tab && held == Qt::ControlModifier) return QWidget::focusNextPrevChild(!back);
    }
    return QTextEdit::event(event);
}

// Rich text from other programs (pasted or dropped) comes in as the description will store it:
// through the writer and back. Pictures, tables and lists that the writer cannot keep would
// otherwise show in the dialog until it is confirmed, and then be gone.
void DBRichEdit::insertFromMimeData(const QMimeData* source) {
    if (!source->hasHtml() || !acceptRichText()) {
        QTextEdit::insertFromMimeData(source);
        return;
    }
    QTextDocument pasted;
    pasted.setDefaultFont(document()->defaultFont());
    pasted.setHtml(source->html());
    QTextDocument kept;
    kept.setDefaultFont(document()->defaultFont());
    richtext::ReadRtfInto(kept, richtext::WriteRtf(pasted));
    textCursor().insertFragment(QTextDocumentFragment(&kept));
    ensureCursorVisible();
}

void DBRichEdit::focusOutEvent(QFocusEvent* event) {
    QTextEdit::focusOutEvent(event);
    if (!link_.IsModified()) return;
    if (!guarded([this] { link_.UpdateRecord(); })) setFocus();
}

}  // namespace controls
