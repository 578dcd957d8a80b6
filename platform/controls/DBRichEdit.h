// Rich text bound to a formatted memo field of the current record.
//
// It shows the field's RTF as a formatted document (bytes that are not RTF as plain text), read-
// only or editable, with a vertical scroll bar. Editable, Tab inserts a tab and Enter starts a
// paragraph; a user change puts the store into edit state, and before a post (or on focus loss)
// the whole content is written back as RTF. A move to another record drops unwritten changes and
// shows the new record with an empty selection.
//
// A description of more than kMaxShownBytes stored bytes is shown cut: the document holds what
// its first kMaxShownBytes give, followed by a note that says so, and the control is read-only
// while it shows it, so the stored description is never replaced by the cut one. Laying out a
// description of gigabytes would take all memory and minutes.
//
// Positions (selection, find) count characters of plainText() from 0: one character per
// paragraph break, line break and tab, as the view's cursor counts them.
#pragma once

#include <QTextCharFormat>
#include <QTextEdit>
#include <optional>
#include <string>

#include "controls/ControlDialogs.h"
#include "controls/FieldLink.h"
#include "textfind/TextFind.h"

namespace db {
class DataSource;
}

namespace controls {

class DBRichEdit : public QTextEdit, public ControlDialogs {
    Q_OBJECT
  public:
    explicit DBRichEdit(QWidget* parent = nullptr);

    static constexpr size_t kMaxShownBytes = size_t{1} << 20;
    // Whether the document shows a cut description, and the note it ends with then.
    bool isCut() const { return cut_; }
    static QString cutNote(uint64_t storedBytes);

    void setDataSource(db::DataSource* source);
    db::DataSource* dataSource() const { return link_.Source(); }
    void setDataField(const QString& name);
    QString dataField() const { return link_.fieldName(); }

    bool isChangePending() const { return link_.IsModified(); }

    // For the text search.
    QString plainText() const;
    int textLength() const;
    int selectionStart() const;
    int selectionLength() const;
    // Selects `length` characters from `start` (cut to the text) and scrolls them into view.
    void setSelection(int start, int length);
    // The first occurrence of `text` lying inside `length` characters from `start`, or -1.
    int find(const QString& text, int start, int length, textfind::FindFlags flags) const;

    // The format given to text that has no format of its own ("MS Sans Serif" 8 points at
    // first). Changing it is a change of the description.
    QTextCharFormat defaultFormat() const { return defaultFormat_; }
    void setDefaultFormat(const QTextCharFormat& format);
    // What the Font command edits: the format of the selected text (its first character, with
    // unset parts filled from the default format), or, when nothing is selected, the format the
    // text typed next at the caret gets (until the caret moves or another record is shown); and
    // assigning it back to the same target.
    QTextCharFormat fontFormat() const;
    // std::runtime_error while a cut description is shown.
    void setFontFormat(const QTextCharFormat& format);

  protected:
    bool event(QEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void insertFromMimeData(const QMimeData* source) override;

  private:
    void load();
    void save();
    void contentChanged();
    void applyDefaultFormat();

    FieldLink link_;
    QTextCharFormat defaultFormat_;
    // The stored bytes the document was read from, while it still holds just what they give.
    std::optional<std::string> readBytes_;
    uint64_t readSize_ = 0;  // the whole stored size of what readBytes_ begins
    bool loading_ = false;
    bool cut_ = false;
    bool readOnlyBeforeCut_ = false;
};

}  // namespace controls
