// A one-line edit bound to a text field of the current record (the key).
//
// It shows the value (Windows-1250 shown as Unicode), takes at most the field's size in characters
// and only characters that Windows-1250 can hold. A user change puts the store into edit state
// (an insert stays an insert); the text is written into the field when the edit loses the focus
// and before a post. A move to another record, or a reload, drops an unwritten change.
#pragma once

#include <QLineEdit>

#include "controls/ControlDialogs.h"
#include "controls/FieldLink.h"

namespace db {
class DataSource;
}

namespace controls {

class DBEdit : public QLineEdit, public ControlDialogs {
    Q_OBJECT
  public:
    explicit DBEdit(QWidget* parent = nullptr);

    void setDataSource(db::DataSource* source);
    db::DataSource* dataSource() const { return link_.Source(); }
    void setDataField(const QString& name);
    QString dataField() const { return link_.fieldName(); }

    // Whether the shown text holds a change not yet written into the record.
    bool isChangePending() const { return link_.IsModified(); }

  protected:
    void focusOutEvent(QFocusEvent* event) override;

  private:
    void load();
    void save();
    void userEdited();

    FieldLink link_;
    bool loading_ = false;
};

}  // namespace controls
