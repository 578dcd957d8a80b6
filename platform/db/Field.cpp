/*
 * Reads and writes one field of the store's current record. A Field keeps no value of its own: it
 * passes its index to the owning ClientDataSet on every access, so the result follows whichever
 * record is current. Only the width limit and the null rules are applied here.
 */
#include "Field.h"

#include "ClientDataSet.h"

namespace db {

const char* FieldKindName(FieldKind kind) {
    switch (kind) {
        case FieldKind::String:
            return "String";
        case FieldKind::FormattedMemo:
            return "FormattedMemo";
        case FieldKind::Graphic:
            return "Graphic";
        case FieldKind::Memo:
            return "Memo";
        case FieldKind::Blob:
            return "Blob";
        case FieldKind::Other:
            return "Other";
    }
    return "Other";
}

Field::Field(ClientDataSet& owner, int index, FieldDef def)
    : owner_(owner), index_(index), def_(std::move(def)) {}

bool Field::IsNull() const {
    return owner_.CurrentIsNull(index_);
}

std::string Field::AsString() const {
    return owner_.CurrentValue(index_);
}

std::string Field::AsBytesPrefix(size_t most, uint64_t* size) const {
    return owner_.CurrentValuePrefix(index_, most, size);
}

void Field::SetAsString(std::string_view value) {
    if (def_.kind == FieldKind::String) {
        // A size of 0 sets no limit. With size 5, "ABCDEFG" is stored as "ABCDE"; counting bytes
        // counts characters, since Windows-1250 uses one byte for each.
        if (def_.size > 0 && value.size() > def_.size) value = value.substr(0, def_.size);
        if (value.empty()) {
            owner_.SetCurrentValue(index_, std::nullopt);
            return;
        }
    }
    owner_.SetCurrentValue(index_, std::string(value));
}

void Field::Clear() {
    if (def_.kind == FieldKind::String)
        owner_.SetCurrentValue(index_, std::nullopt);
    else
        owner_.SetCurrentValue(index_, std::string());
}

}  // namespace db
