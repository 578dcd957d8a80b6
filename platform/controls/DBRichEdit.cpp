#include "DBRichEdit.h"

#include <QFocusEvent>
#include <QKeyEvent>
#include <QMimeData>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextDocumentFragment>
#include <stdexcept>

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

QString DBRichEdit::cutNote(uint64_t storedBytes) {
    return QStringLiteral(
               "[Popis je příliš dlouhý na zobrazení (%1 MB): zobrazeno je jen prvních "
               "%2 MB. Uložený popis zůstává celý a nezměněný.]")
        .arg(storedBytes >> 20)
        .arg(kMaxShownBytes >> 20);
}

void DBRichEdit::load() {
    loading_ = true;
    const db::Field* field = link_.field();
    uint64_t size = 0;
    // Only as much as can be shown is fetched: a huge value is not copied whole.
    std::string bytes = field ? field->AsBytesPrefix(kMaxShownBytes, &size) : std::string();
    const bool cut = size > kMaxShownBytes;
    // The description the document already holds, unchanged since it was read (a key search that
    // stays on the record): reading it again would give the same document, so only the state a
    // load leaves is set again below.
    if (readBytes_ && readSize_ == size && *readBytes_ == bytes) {
        // Reading empties the document first, which scrolls the view to its start.
        verticalScrollBar()->setValue(0);
        horizontalScrollBar()->setValue(0);
    } else {
        readBytes_.reset();
        try {
            richtext::ReadDescription(*document(), bytes);
            if (cut) {
                QTextCursor end(document());
                end.movePosition(QTextCursor::End);
                QTextCharFormat note = defaultFormat_;
                note.setFontItalic(true);
                end.insertBlock();
                end.insertText(cutNote(size), note);
            }
            readBytes_ = std::move(bytes);
            readSize_ = size;
        } catch (const std::exception&) {
            // The reader falls back to plain text itself; anything else leaves the view empty.
            document()->clear();
        }
    }
    if (cut != cut_) {
        if (cut) readOnlyBeforeCut_ = isReadOnly();
        setReadOnly(cut || readOnlyBeforeCut_);
        cut_ = cut;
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
    // A cut description is never written back: the rest of it would be lost.
    if (field && !cut_) field->SetBytes(richtext::WriteRtf(*document()));
}

void DBRichEdit::contentChanged() {
    if (loading_ || cut_) return;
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
    // The caret ends the selection; where the whole selection fits, its first line shows too.
    ensureCursorVisible();
    QTextCursor first(document());
    first.setPosition(start);
    const int top = cursorRect(first).top();
    if (top < 0 && cursorRect().bottom() - top < viewport()->height())
        verticalScrollBar()->setValue(verticalScrollBar()->value() + top);
}

int DBRichEdit::find(const QString& text, int start, int length, textfind::FindFlags flags) const {
    return textfind::findText(plainText(), text, start, length, flags);
}

void DBRichEdit::setDefaultFormat(const QTextCharFormat& format) {
    defaultFormat_ = format;
    applyDefaultFormat();
    contentChanged();
}

QTextCharFormat DBRichEdit::fontFormat() const {
    if (selectionLength() <= 0) {
        QTextCharFormat format = defaultFormat_;
        format.merge(currentCharFormat());
        return format;
    }
    QTextCursor cursor(document());
    cursor.setPosition(selectionStart() + 1);
    QTextCharFormat format = defaultFormat_;
    format.merge(cursor.charFormat());
    return format;
}

void DBRichEdit::setFontFormat(const QTextCharFormat& format) {
    // A cut description cannot take a format it would never store: said, not silently dropped.
    if (cut_)
        throw std::runtime_error(
            "Popis je příliš dlouhý na úpravy: zobrazena je jen jeho část, písmo nelze změnit");
    if (selectionLength() <= 0) {
        // Only the text typed next takes it, and keeps it as its own; the text shown and the
        // other records are not touched.
        setCurrentCharFormat(format);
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
