// The data link of a control that shows one field of the current record.
//
// It forwards the store's hooks to its control as two calls: Load (show the current record's
// value afresh, dropping any unwritten change) and Save (write the changed value into the field).
// A record move, a reload of the collection, an open or close, a cancel and a change of this
// control's own field by someone else all mean Load; a change of another field does not.
// A control that nobody can see (its window or the control itself hidden) is loaded when it is
// shown: every move through the collection would otherwise also read the description into the
// hidden editor dialog.
#pragma once

#include <QString>
#include <functional>
#include <memory>

#include "db/DataLink.h"

class QWidget;

namespace controls {

class FieldLink : public db::DataLink {
  public:
    FieldLink(QWidget& control, std::function<void()> load, std::function<void()> save);
    ~FieldLink() override;

    void setFieldName(const QString& name);
    const QString& fieldName() const { return fieldName_; }

    // The bound field of the open collection, or nullptr (not attached, closed, no such field).
    db::Field* field() const;

    // Puts the store into edit state for a user change, without reloading the control on the
    // way (an edit of an empty collection starts a blank record, which would otherwise wipe the
    // change being made). Returns whether the store now accepts changes; store errors pass on.
    bool beginChange();

    // Whether the current hook call is the echo of this control's own write.
    bool writing() const { return writing_; }

    void ActiveChanged() override { reload(); }
    void DataSetChanged() override { reload(); }
    void DataSetScrolled() override { reload(); }
    void RecordLocated() override { reload(); }
    void RecordChanged(const db::Field* changed) override;
    void UpdateData() override;

  private:
    class ShowWatch;

    void reload();
    // Does the Load that waited while the control was hidden.
    void catchUp();

    QWidget& control_;
    std::unique_ptr<ShowWatch> watch_;
    std::function<void()> load_;
    std::function<void()> save_;
    QString fieldName_;
    bool waiting_ = false;
    bool writing_ = false;
    bool changing_ = false;
};

}  // namespace controls
