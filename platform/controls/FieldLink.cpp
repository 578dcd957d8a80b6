#include "FieldLink.h"

#include "db/Cp1250.h"

namespace controls {

FieldLink::FieldLink(std::function<void()> load, std::function<void()> save,
                     std::function<bool()> hidden)
    : load_(std::move(load)), save_(std::move(save)), hidden_(std::move(hidden)) {}

void FieldLink::setFieldName(const QString& name) {
    fieldName_ = name;
    ResetModified();
    reload();
}

db::Field* FieldLink::field() const {
    db::ClientDataSet* ds = DataSet();
    if (!ds || !ds->Active() || fieldName_.isEmpty()) return nullptr;
    const auto name = db::cp1250::FromUtf8(fieldName_.toStdString());
    return name ? ds->FindField(*name) : nullptr;
}

bool FieldLink::beginChange() {
    changing_ = true;
    try {
        const bool editing = Edit();
        changing_ = false;
        return editing;
    } catch (...) {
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
    ResetModified();
    waiting_ = hidden_ && hidden_();
    if (!waiting_) load_();
}

void FieldLink::CatchUp() {
    if (!waiting_) return;
    waiting_ = false;
    load_();
}

}  // namespace controls
