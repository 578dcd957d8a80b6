/*
 * Holds encoded records and reaches them in two steps: order_ turns a position into an id, and
 * refs_ turns the id into the record's bytes. A new or changed record is encoded first, then its
 * place is searched for, and refs_ and order_ are altered last, so the searches still see the old
 * state. Ids of erased records wait in freeIds_ to be used again. Loading fills a separate
 * Collection and swaps its members into the target at the end; the collator is not swapped, so
 * both sides must order keys alike.
 */
#include "store/Collection.h"

#include <algorithm>
#include <cstring>

#include "store/EngineError.h"
#include "text/Cp1250.h"

namespace midas::store {

Collection::Collection(std::shared_ptr<const order::KeyCollator> collator)
    : collator_(std::move(collator)) {}

void Collection::Create(Schema schema) {
    // The schema is checked and the codec built before Clear, so a schema that fails either step
    // leaves the present records alone.
    CheckSchema(schema, kInvalidArgument);
    auto codec = std::make_unique<RecordCodec>(schema);
    Clear();
    schema_ = std::move(schema);
    codec_ = std::move(codec);
    keyField_ = -1;
    // The first text field becomes the key: with fields number, text, text it is 1. Without a text
    // field it stays -1.
    for (size_t i = 0; i < schema_.fields.size() && keyField_ < 0; ++i)
        if (schema_.fields[i].IsString()) keyField_ = static_cast<int>(i);
}

// Drops the records but keeps the schema, codec and key field, so Insert can go on afterwards.
void Collection::Clear() {
    order_.Clear();
    refs_.clear();
    freeIds_.clear();
    records_.Clear();
}

// Without a key field every key is empty, which makes all records equal in order. A null key also
// reads as empty, so null and "" count as the same key.
std::string_view Collection::KeyOf(const uint8_t* record) const {
    if (keyField_ < 0) return {};
    const FieldValue v = codec_->Value(record, static_cast<uint32_t>(keyField_));
    return {reinterpret_cast<const char*>(v.data), v.isNull ? 0 : v.size};
}

namespace {

// Packs the folded bytes with the first one lowest, as OrderEntry::folded expects: folded bytes
// 0x61, 0x62 give 0x00006261. FindPrefix relies on this layout for its mask and first byte.
uint32_t FoldedStart(std::string_view key) {
    const auto& cp = text::cp1250::GetTable();
    uint32_t v = 0;
    for (size_t i = 0; i < 4 && i < key.size(); ++i)
        v |= uint32_t{cp.Fold(static_cast<uint8_t>(key[i]))} << (8 * i);
    return v;
}

}  // namespace

OrderEntry Collection::MakeEntry(uint32_t id, std::string_view key) const {
    return OrderEntry(id, collator_->RankPrefix(key), FoldedStart(key));
}

int Collection::Compare(const OrderEntry& e, uint64_t prefix, std::string_view key) const {
    // The rank prefix in the entry decides when it differs; the record behind the entry is read
    // only on a tie.
    if (const int r = order::KeyCollator::ComparePrefixes(e.prefix(), prefix)) return r;
    return collator_->Compare(KeyOf(e), key);
}

// Equal keys have equal rank prefixes, so a different prefix answers without reading the key.
bool Collection::SameKey(const OrderEntry& e, const OrderEntry& entry, std::string_view key) const {
    // Without a key field this is false, so uniqueKey then refuses nothing.
    return keyField_ >= 0 && e.prefix() == entry.prefix() && KeyOf(e) == key;
}

int Collection::Compare(const OrderEntry& a, const OrderEntry& b) const {
    return Compare(a, b.prefix(), KeyOf(b));
}

// The caller passes -1 or the number of an existing field, since KeyOf hands it to the codec as it
// is. It is set before Reorder, which reads the keys through it.
void Collection::SetKeyField(int field) {
    if (field == keyField_) return;
    keyField_ = field;
    Reorder();
}

// Recomputes every rank prefix and sorts; equal keys keep their order.
void Collection::Reorder() {
    // The ids stay the same, so refs_ needs no change; only the prefixes and folded bytes belong
    // to the former key field.
    std::vector<OrderEntry> entries;
    entries.reserve(order_.size());
    order_.ScanFrom(0, [&](uint64_t, const OrderEntry& e) {
        entries.push_back(MakeEntry(e.id, KeyOf(e)));
        return true;
    });
    std::stable_sort(entries.begin(), entries.end(),
                     [&](const OrderEntry& a, const OrderEntry& b) { return Compare(a, b) < 0; });
    order_.Assign(entries);
}

void Collection::CheckPosition(uint64_t position) const {
    if (position >= order_.size())
        Fail(kOutOfRange, "position " + std::to_string(position) + " is past the last of " +
                              std::to_string(order_.size()) + " records");
}

FieldValue Collection::Value(uint64_t position, uint32_t field) const {
    // This comes first because a collection without fields has no codec; it has no records either,
    // so it fails here.
    CheckPosition(position);
    if (field >= codec_->FieldCount())
        Fail(kInvalidArgument, "field number " + std::to_string(field) + " does not exist");
    return codec_->Value(refs_[order_.At(position).id].bytes, field);
}

std::string_view Collection::RecordBytes(uint64_t position) const {
    CheckPosition(position);
    const RecordRef& ref = refs_[order_.At(position).id];
    return {reinterpret_cast<const char*>(ref.bytes), ref.length};
}

uint64_t Collection::LowerBound(uint64_t prefix, std::string_view key) const {
    return order_.LowerBound([&](const OrderEntry& e) { return Compare(e, prefix, key) < 0; });
}

// Gives the position after the last equal key: for keys a, b, b, c and the key b, LowerBound gives
// 1 and this gives 3.
uint64_t Collection::UpperBound(uint64_t prefix, std::string_view key) const {
    return order_.LowerBound([&](const OrderEntry& e) { return Compare(e, prefix, key) <= 0; });
}

// The result still points at the caller's bytes; only sizes are changed, and Store does the
// copying. A 30-byte text in a field of 20 gets size 20, while other types fail when too long.
std::vector<FieldValue> Collection::Normalize(const FieldValue* values, uint32_t count) const {
    if (!codec_) Fail(kNoFields, "the collection has no fields");
    if (values == nullptr || count != codec_->FieldCount())
        Fail(kInvalidArgument, "a record needs one value for each of the " +
                                   std::to_string(codec_->FieldCount()) + " fields");
    std::vector<FieldValue> out(values, values + count);
    for (uint32_t i = 0; i < count; ++i) {
        FieldValue& v = out[i];
        if (v.isNull) continue;
        const FieldDef& f = schema_.fields[i];
        if (v.data == nullptr && v.size != 0)
            Fail(kInvalidArgument, "a value of field '" + f.name + "' has no bytes");
        if (v.size > f.maxLength) {
            if (!f.IsString())
                Fail(kInvalidArgument, "a value of field '" + f.name + "' is too long");
            v.size = f.maxLength;  // text is cut to the field's width
        }
    }
    return out;
}

Collection::RecordRef Collection::Store(const std::vector<FieldValue>& values) {
    RecordRef ref{};
    ref.length = codec_->EncodedSize(values.data());
    uint8_t* at = records_.Allocate(ref.length);
    codec_->Encode(values.data(), at);
    ref.bytes = at;
    return ref;
}

// Takes the id freed last, or a new one at the end of refs_.
uint32_t Collection::NewId(const RecordRef& ref) {
    if (!freeIds_.empty()) {
        const uint32_t id = freeIds_.back();
        freeIds_.pop_back();
        refs_[id] = ref;
        return id;
    }
    refs_.push_back(ref);
    return static_cast<uint32_t>(refs_.size() - 1);
}

uint64_t Collection::Insert(const FieldValue* values, uint32_t count, bool uniqueKey) {
    const std::vector<FieldValue> normalized = Normalize(values, count);
    // Ids are 32 bits wide, hence the limit.
    if (order_.size() >= 0xFFFFFFFFu) Fail(kOutOfMemory, "the collection is full");
    const RecordRef ref = Store(normalized);
    const std::string_view key = KeyOf(ref.bytes);
    // Id 0 only fills the place until NewId below, so a key violation uses up no id.
    OrderEntry entry = MakeEntry(0, key);
    const uint64_t position = UpperBound(entry.prefix(), key);
    // An equal key would end just before the upper bound, so one entry is enough to look at.
    if (uniqueKey && position > 0 && SameKey(order_.At(position - 1), entry, key))
        Fail(kKeyViolation, "another record has the same key");
    // Room is made before an id is taken, so the push_back in NewId does not have to allocate.
    if (freeIds_.empty() && refs_.size() == refs_.capacity()) refs_.reserve(refs_.size() * 2 + 16);
    entry.id = NewId(ref);
    order_.Insert(position, entry);
    return position;
}

uint64_t Collection::Modify(uint64_t position, const FieldValue* values, uint32_t count,
                            bool uniqueKey) {
    CheckPosition(position);
    const std::vector<FieldValue> normalized = Normalize(values, count);
    const OrderEntry old = order_.At(position);
    const RecordRef ref = Store(normalized);
    const std::string_view key = KeyOf(ref.bytes);
    // Without a key field both keys are empty, so a changed record stays where it is.
    if (key == KeyOf(old)) {  // same key: the record keeps its place
        refs_[old.id] = ref;
        return position;
    }
    const OrderEntry entry = MakeEntry(old.id, key);
    // refs_ must still give the old bytes here: the old entry is still in the order, and a new key
    // behind it would put it out of order for the binary search.
    uint64_t target = UpperBound(entry.prefix(), key);
    if (uniqueKey && target > 0 && SameKey(order_.At(target - 1), entry, key))
        Fail(kKeyViolation, "another record has the same key");
    refs_[old.id] = ref;
    order_.Erase(position);
    // The target was found with the old entry still in place. Moving from 2 to a target of 5, the
    // erase shifts the later entries down and the place becomes 4.
    if (target > position) --target;
    order_.Insert(target, entry);
    return target;
}

void Collection::Erase(uint64_t position) {
    CheckPosition(position);
    // Reserving first means that push_back cannot fail once the entry is gone from the order.
    if (freeIds_.size() == freeIds_.capacity()) freeIds_.reserve(freeIds_.size() * 2 + 16);
    const uint32_t id = order_.At(position).id;
    order_.Erase(position);
    freeIds_.push_back(id);
}

bool Collection::FindExact(std::string_view text, uint64_t* position) const {
    if (keyField_ < 0) Fail(kNoKeyField, "the collection has no key field");
    // The first key not below the text is the match or there is none. The comparison after it is
    // by bytes, so case counts here, unlike in FindPrefix.
    const uint64_t at = LowerBound(collator_->RankPrefix(text), text);
    if (at == order_.size() || KeyOf(order_.At(at)) != text) return false;
    *position = at;
    return true;
}

bool Collection::FindPrefix(std::string_view text, uint64_t* position) const {
    if (keyField_ < 0) Fail(kNoKeyField, "the collection has no key field");
    if (text.empty()) return false;
    // A key that matches begins with the text's first four bytes, folded: most keys of the range
    // are passed over on that alone.
    const uint32_t want = FoldedStart(text);
    // Covers just the bytes the text has: two bytes give 0xFFFF. Four or more take the full mask,
    // as shifting a 32-bit 1 by 32 is undefined.
    const uint32_t mask = text.size() >= 4 ? 0xFFFFFFFFu : (1u << (8 * text.size())) - 1;
    bool found = false;
    // Each matcher marks out one run of keys, found by two binary searches. The runs are all
    // tried, and the lowest matching position wins.
    for (const order::PrimaryMatcher& matcher : collator_->PrefixMatchers(text)) {
        const uint64_t start =
            order_.LowerBound([&](const OrderEntry& e) { return matcher.Where(KeyOf(e)) < 0; });
        const uint64_t end =
            order_.LowerBound([&](const OrderEntry& e) { return matcher.Where(KeyOf(e)) <= 0; });
        order_.ScanFirstByte(start, end, static_cast<uint8_t>(want),
                             [&](uint64_t at, const OrderEntry& e) {
                                 // A match from an earlier run already lies at or before this
                                 // point, so the rest of this run cannot improve on it.
                                 if (found && at >= *position) return false;
                                 if (((e.folded ^ want) & mask) != 0) return true;
                                 // The four folded bytes only rule keys out; the whole text is
                                 // compared here.
                                 if (!order::KeyCollator::HasFoldedPrefix(KeyOf(e), text))
                                     return true;
                                 *position = at;
                                 found = true;
                                 return false;
                             });
    }
    return found;
}

// ---- loading

Collection::Loader::Loader(Collection& target, Schema schema, uint64_t count, size_t recordBytes)
    : target_(&target), built_(target.collator_) {
    // Create has to come before AllocateBlock, because it clears the arena.
    built_.Create(std::move(schema));
    built_.refs_.reserve(static_cast<size_t>(count));
    block_ = built_.records_.AllocateBlock(recordBytes);
}

Collection::Loader::Loader(std::shared_ptr<const order::KeyCollator> collator, Schema schema,
                           uint64_t count)
    : target_(nullptr), built_(std::move(collator)) {
    built_.Create(std::move(schema));
    built_.refs_.reserve(static_cast<size_t>(count));
}

// The lengths of the records added must sum to no more than the recordBytes given to the
// constructor.
void Collection::Loader::Add(const uint8_t* record, size_t length) {
    uint8_t* copy = block_ + used_;
    std::memcpy(copy, record, length);
    used_ += length;
    Index(copy, length);
}

void Collection::Loader::Keep(const uint8_t* record, size_t length) {
    Index(record, length);
}

void Collection::Loader::Moved(const uint8_t* from, size_t size, const uint8_t* to) {
    const auto start = reinterpret_cast<uintptr_t>(from);
    for (RecordRef& ref : built_.refs_) {
        // Unsigned subtraction tests both ends at once: with a start of 1000 and size 100, a
        // record at 1040 gives 40 and moves to `to` + 40, while one at 900 wraps to a huge number
        // and is left alone.
        const uintptr_t at = reinterpret_cast<uintptr_t>(ref.bytes) - start;
        if (at < size) ref.bytes = to + at;
    }
}

void Collection::Loader::AdoptBlock(uint8_t* data, size_t size) {
    built_.records_.AdoptMapped(data, size);
}

// Checking the order as the records arrive costs one comparison each and spares sorting a
// packet that is already in key order, as every packet we write is.
void Collection::Loader::Index(const uint8_t* record, size_t length) {
    const std::string_view key = built_.KeyOf(record);
    const OrderEntry entry = built_.MakeEntry(static_cast<uint32_t>(built_.refs_.size()), key);
    // The reference goes in before the comparison, which reads the new entry's key through its id.
    built_.refs_.push_back({record, length});
    // Once false it stays false and no more keys are compared. Equal neighbours count as sorted,
    // since the stable sort would keep them as they came.
    if (sorted_ && built_.order_.size() > 0)
        sorted_ = built_.Compare(built_.order_.Last(), entry) <= 0;
    built_.order_.Append(entry);
}

// A loader built without a target has to finish through this one, as the other Finish uses target_
// directly.
void Collection::Loader::Finish(Collection& target) {
    target_ = &target;
    Finish();
}

void Collection::Loader::Finish() {
    // Unlike in Reorder, the entries already carry the right prefixes and are sorted as they are.
    if (!sorted_) {
        std::vector<OrderEntry> entries;
        entries.reserve(built_.order_.size());
        built_.order_.ScanFrom(0, [&](uint64_t, const OrderEntry& e) {
            entries.push_back(e);
            return true;
        });
        std::stable_sort(
            entries.begin(), entries.end(),
            [&](const OrderEntry& a, const OrderEntry& b) { return built_.Compare(a, b) < 0; });
        built_.order_.Assign(entries);
    }
    // The target is untouched until here. Its former contents pass to built_ and go away with the
    // loader, and its key field becomes the one Create chose.
    std::swap(target_->schema_, built_.schema_);
    std::swap(target_->codec_, built_.codec_);
    std::swap(target_->keyField_, built_.keyField_);
    std::swap(target_->records_, built_.records_);
    std::swap(target_->refs_, built_.refs_);
    std::swap(target_->freeIds_, built_.freeIds_);
    std::swap(target_->order_, built_.order_);
}

}  // namespace midas::store
