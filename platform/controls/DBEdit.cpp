/*
 * Ties a line edit to one database field through link_, which is given load to show the field and
 * save to write it back. Typing must first get leave from link_ to begin a change, and only then
 * marks it modified; losing focus with a modified link asks for the record update.
 */
#include "DBEdit.h"

#include <QFocusEvent>
#include <stdexcept>

#include "controls/Cp1250Validator.h"
#include "db/Field.h"
#include "richtext/QtString.h"
#include "text/Cp1250.h"

namespace controls {

DBEdit::DBEdit(QWidget* parent)
    : QLineEdit(parent),
      link_(
          *this, [this] { load(); }, [this] { save(); }) {
    setValidator(new Cp1250Validator(this));
    connect(this, &QLineEdit::textEdited, this, [this] { guarded([this] { userEdited(); }); });
}

void DBEdit::setDataSource(db::DataSource* source) {
    link_.SetDataSource(source);
}

void DBEdit::setDataField(const QString& name) {
    link_.setFieldName(name);
}

void DBEdit::load() {
    loading_ = true;
    const db::Field* field = link_.field();
    const bool sized = field && field->Kind() == db::FieldKind::String && field->Size() > 0;
    // Only a string field with a size limits the typing; otherwise Qt's default of 32767 applies.
    setMaxLength(sized ? int(field->Size()) : 32767);
    setText(field ? richtext::StoredToQString(field->AsString()) : QString());
    setCursorPosition(0);
    setModified(false);
    loading_ = false;
}

void DBEdit::save() {
    db::Field* field = link_.field();
    if (!field) return;
    const auto bytes = text::cp1250::FromUtf8(text().toStdString());
    // Thrown before the field is touched, so it keeps its old value.
    if (!bytes) throw std::runtime_error("The text holds characters that Windows-1250 cannot hold");
    field->SetAsString(*bytes);
}

void DBEdit::userEdited() {
    if (loading_) return;
    if (!link_.field()) {
        load();
        return;
    }
    // Whether the change is refused or throws, load puts the field's own text back, so the box
    // does not show an edit the record never took.
    bool editing = false;
    try {
        editing = link_.beginChange();
    } catch (...) {
        load();
        throw;
    }
    if (!editing) {
        load();
        return;
    }
    link_.Modified();
}

void DBEdit::focusOutEvent(QFocusEvent* event) {
    QLineEdit::focusOutEvent(event);
    if (!link_.IsModified()) return;
    // After a failed update the focus returns here so that the text can be corrected.
    if (!guarded([this] { link_.UpdateRecord(); })) setFocus();
}

}  // namespace controls
