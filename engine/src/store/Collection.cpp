#include "store/Collection.h"

#include <algorithm>
#include <cstring>
#include <numeric>

#include "store/EngineError.h"

namespace midas::store {

Collection::Collection(std::shared_ptr<const order::KeyCollator> collator)
    : collator_(std::move(collator)) {}

void Collection::Create(Schema schema) {
    CheckSchema(schema, kInvalidArgument);
    auto codec = std::make_unique<RecordCodec>(schema);
    Clear();
    schema_ = std::move(schema);
    codec_ = std::move(codec);
    keyField_ = -1;
    for (size_t i = 0; i < schema_.fields.size() && keyField_ < 0; ++i)
        if (schema_.fields[i].IsString()) keyField_ = static_cast<int>(i);
}

void Collection::Clear() {
    order_.Clear();
    refs_.clear();
    freeIds_.clear();
    records_.Clear();
    keys_.Clear();
}

std::string_view Collection::KeyOf(const uint8_t* record) const {
    if (keyField_ < 0) return {};
    const FieldValue v = codec_->Value(record, static_cast<uint32_t>(keyField_));
    return {reinterpret_cast<const char*>(v.data), v.isNull ? 0 : v.size};
}

void Collection::SetOrderKey(RecordRef& ref, std::string_view key, std::string& scratch) {
    scratch.clear();
    if (keyField_ >= 0) collator_->AppendOrderKey(key, scratch);
    if (scratch.size() > 0xFFFFFFFFu) Fail(kInvalidArgument, "a key is too long");
    uint8_t* at = keys_.Allocate(scratch.size());
    if (!scratch.empty()) std::memcpy(at, scratch.data(), scratch.size());
    ref.orderKey = at;
    ref.orderKeyLength = static_cast<uint32_t>(scratch.size());
}

void Collection::SetKeyField(int field) {
    if (field == keyField_) return;
    keyField_ = field;
    Reorder();
}

// Recomputes every order key and sorts by them; equal keys keep their order.
void Collection::Reorder() {
    std::vector<uint32_t> ids;
    ids.reserve(order_.size());
    order_.ScanFrom(0, [&](uint64_t, uint32_t id) {
        ids.push_back(id);
        return true;
    });
    keys_.Clear();
    std::string scratch;
    for (const uint32_t id : ids) SetOrderKey(refs_[id], KeyOf(refs_[id].bytes), scratch);
    std::stable_sort(ids.begin(), ids.end(),
                     [&](uint32_t a, uint32_t b) { return OrderKeyOf(a) < OrderKeyOf(b); });
    order_.Assign(ids);
}

void Collection::CheckPosition(uint64_t position) const {
    if (position >= order_.size())
        Fail(kOutOfRange, "position " + std::to_string(position) + " is past the last of " +
                              std::to_string(order_.size()) + " records");
}

FieldValue Collection::Value(uint64_t position, uint32_t field) const {
    CheckPosition(position);
    if (field >= codec_->FieldCount())
        Fail(kInvalidArgument, "field number " + std::to_string(field) + " does not exist");
    return codec_->Value(refs_[order_.At(position)].bytes, field);
}

std::string_view Collection::RecordBytes(uint64_t position) const {
    CheckPosition(position);
    const RecordRef& ref = refs_[order_.At(position)];
    return {reinterpret_cast<const char*>(ref.bytes), ref.length};
}

uint64_t Collection::LowerBound(std::string_view orderKey) const {
    return order_.LowerBound([&](uint32_t id) { return OrderKeyOf(id) < orderKey; });
}

uint64_t Collection::UpperBound(std::string_view orderKey) const {
    return order_.LowerBound([&](uint32_t id) { return OrderKeyOf(id) <= orderKey; });
}

std::vector<FieldValue> Collection::Normalize(const FieldValue* values, uint32_t count) const {
    if (!codec_) Fail(kNoFields, "the collection has no fields");
    if (values == nullptr || count != codec_->FieldCount())
        Fail(kInvalidArgument, "a record needs one value for each of the " +
                                   std::to_string(codec_->FieldCount()) + " fields");
    std::vector<FieldValue> out(values, values + count);
    for (uint32_t i = 0; i < count; ++i) {
        FieldValue& v = out[i];
        if (v.isNull) continue;
        if (v.data == nullptr && v.size != 0)
            Fail(kInvalidArgument,
                 "a value of field '" + schema_.fields[i].name + "' has no bytes");
        const FieldDef& f = schema_.fields[i];
        if (v.size > f.maxLength) {
            if (!f.IsString())
                Fail(kInvalidArgument, "a value of field '" + f.name + "' is too long");
            v.size = f.maxLength;  // text is cut to the field's width
        }
    }
    return out;
}

Collection::RecordRef Collection::Store(const std::vector<FieldValue>& values,
                                        std::string& scratch) {
    RecordRef ref{};
    ref.length = codec_->EncodedSize(values.data());
    uint8_t* at = records_.Allocate(ref.length);
    codec_->Encode(values.data(), at);
    ref.bytes = at;
    SetOrderKey(ref, KeyOf(at), scratch);
    return ref;
}

uint32_t Collection::NewId(const RecordRef& ref) {
    if (!freeIds_.empty()) {
        const uint32_t id = freeIds_.back();
        freeIds_.pop_back();
        refs_[id] = ref;
        return id;
    }
    if (refs_.size() >= 0xFFFFFFFFu) Fail(kOutOfMemory, "the collection is full");
    refs_.push_back(ref);
    return static_cast<uint32_t>(refs_.size() - 1);
}

uint64_t Collection::Insert(const FieldValue* values, uint32_t count, bool uniqueKey) {
    const std::vector<FieldValue> normalized = Normalize(values, count);
    if (order_.size() >= 0xFFFFFFFFu) Fail(kOutOfMemory, "the collection is full");
    std::string scratch;
    const RecordRef ref = Store(normalized, scratch);
    const std::string_view orderKey(reinterpret_cast<const char*>(ref.orderKey),
                                    ref.orderKeyLength);
    const uint64_t position = UpperBound(orderKey);
    if (uniqueKey && keyField_ >= 0 && position > 0 &&
        OrderKeyOf(order_.At(position - 1)) == orderKey)
        Fail(kKeyViolation, "another record has the same key");
    refs_.reserve(refs_.size() + 1);
    order_.Insert(position, NewId(ref));
    return position;
}

uint64_t Collection::Modify(uint64_t position, const FieldValue* values, uint32_t count,
                            bool uniqueKey) {
    CheckPosition(position);
    const std::vector<FieldValue> normalized = Normalize(values, count);
    const uint32_t id = order_.At(position);
    std::string scratch;
    const RecordRef ref = Store(normalized, scratch);
    const std::string_view newKey(reinterpret_cast<const char*>(ref.orderKey), ref.orderKeyLength);
    if (newKey == OrderKeyOf(id)) {  // same key: the record keeps its place
        refs_[id] = ref;
        return position;
    }
    uint64_t target = UpperBound(newKey);
    if (uniqueKey && keyField_ >= 0 && target > 0 && OrderKeyOf(order_.At(target - 1)) == newKey)
        Fail(kKeyViolation, "another record has the same key");
    refs_[id] = ref;
    order_.Erase(position);
    if (target > position) --target;
    order_.Insert(target, id);
    return target;
}

void Collection::Erase(uint64_t position) {
    CheckPosition(position);
    freeIds_.reserve(freeIds_.size() + 1);
    const uint32_t id = order_.At(position);
    order_.Erase(position);
    freeIds_.push_back(id);
}

bool Collection::FindExact(std::string_view text, uint64_t* position) const {
    if (keyField_ < 0) Fail(kNoKeyField, "the collection has no key field");
    const std::string orderKey = collator_->OrderKey(text);
    const uint64_t at = LowerBound(orderKey);
    if (at == order_.size() || OrderKeyOf(order_.At(at)) != orderKey) return false;
    *position = at;
    return true;
}

bool Collection::FindPrefix(std::string_view text, uint64_t* position) const {
    if (keyField_ < 0) Fail(kNoKeyField, "the collection has no key field");
    if (text.empty()) return false;
    bool found = false;
    for (const order::KeyRange& range : collator_->PrefixRanges(text)) {
        order_.ScanFrom(LowerBound(range.lower), [&](uint64_t at, uint32_t id) {
            if (found && at >= *position) return false;
            const std::string_view orderKey = OrderKeyOf(id);
            if (orderKey >= range.upper) return false;
            const std::string_view key = orderKey.substr(orderKey.find('\0') + 1);
            if (!order::KeyCollator::HasFoldedPrefix(key, text)) return true;
            *position = at;
            found = true;
            return false;
        });
    }
    return found;
}

// ---- loading

Collection::Loader::Loader(Collection& target, Schema schema, uint64_t count, size_t recordBytes)
    : target_(target), built_(target.collator_) {
    built_.Create(std::move(schema));
    built_.refs_.reserve(static_cast<size_t>(count));
    block_ = built_.records_.AllocateBlock(recordBytes);
}

void Collection::Loader::Add(const uint8_t* record, size_t length) {
    uint8_t* copy = block_ + used_;
    std::memcpy(copy, record, length);
    used_ += length;
    RecordRef ref{copy, length, nullptr, 0};
    built_.SetOrderKey(ref, built_.KeyOf(copy), scratch_);
    if (sorted_ && !built_.refs_.empty()) {
        const RecordRef& last = built_.refs_.back();
        sorted_ =
            std::string_view(reinterpret_cast<const char*>(last.orderKey), last.orderKeyLength) <=
            std::string_view(reinterpret_cast<const char*>(ref.orderKey), ref.orderKeyLength);
    }
    built_.refs_.push_back(ref);
}

void Collection::Loader::Finish() {
    std::vector<uint32_t> ids(built_.refs_.size());
    std::iota(ids.begin(), ids.end(), 0u);
    if (!sorted_)
        std::stable_sort(ids.begin(), ids.end(), [&](uint32_t a, uint32_t b) {
            return built_.OrderKeyOf(a) < built_.OrderKeyOf(b);
        });
    built_.order_.Assign(ids);
    std::swap(target_.schema_, built_.schema_);
    std::swap(target_.codec_, built_.codec_);
    std::swap(target_.keyField_, built_.keyField_);
    std::swap(target_.records_, built_.records_);
    std::swap(target_.keys_, built_.keys_);
    std::swap(target_.refs_, built_.refs_);
    std::swap(target_.freeIds_, built_.freeIds_);
    std::swap(target_.order_, built_.order_);
}

}  // namespace midas::store
