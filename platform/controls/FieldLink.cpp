/*
 * Ties a control to one field through two callbacks. Store notices end in reload(), which runs the
 * load callback at once or, while the control is hidden, leaves a mark that the next Show event
 * settles; UpdateData() runs the save callback the other way. Two flags keep the control from
 * being reloaded by its own doing: changing_ while it asks for edit state, writing_ while it
 * saves.
 */
#include "FieldLink.h"

#include <QEvent>
#include <QObject>
#include <QWidget>

#include "db/ClientDataSet.h"
#include "text/Cp1250.h"

namespace controls {

// Catches up before the control's own show handling, so that it shows the current record.
class FieldLink::ShowWatch : public QObject {
  public:
    explicit ShowWatch(FieldLink& link) : link_(link) {}

    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::Show) link_.catchUp();
        return false;
    }

  private:
    FieldLink& link_;
};

FieldLink::FieldLink(QWidget& control, std::function<void()> load, std::function<void()> save)
    : control_(control),
      watch_(std::make_unique<ShowWatch>(*this)),
      load_(std::move(load)),
      save_(std::move(save)) {
    control_.installEventFilter(watch_.get());
}

FieldLink::~FieldLink() = default;

void FieldLink::setFieldName(const QString& name) {
    fieldName_ = name;
    ResetModified();
    reload();
}

db::Field* FieldLink::field() const {
    db::ClientDataSet* ds = DataSet();
    if (!ds || !ds->Active() || fieldName_.isEmpty()) return nullptr;
    const auto name = text::cp1250::FromUtf8(fieldName_.toStdString());
    return name ? ds->FindField(*name) : nullptr;
}

bool FieldLink::beginChange() {
    changing_ = true;
    try {
        const bool editing = Edit();
        changing_ = false;
        return editing;
    } catch (...) {
        // A flag left set after a failed edit would make reload() ignore later record moves.
        changing_ = false;
        throw;
    }
}

void FieldLink::RecordChanged(const db::Field* changed) {
    if (writing_) return;
    if (changed == nullptr || changed == field()) reload();
}

void FieldLink::UpdateData() {
    writing_ = true;
    try {
        save_();
    } catch (...) {
        writing_ = false;
        throw;
    }
    writing_ = false;
}

void FieldLink::reload() {
    if (changing_ || writing_) return;
    // Comes before the visibility test, so a hidden control also gives up its unwritten change.
    ResetModified();
    waiting_ = !control_.isVisible();
    if (!waiting_) load_();
}

void FieldLink::catchUp() {
    if (!waiting_) return;
    waiting_ = false;
    load_();
}

}  // namespace controls
