/*
 * Implements the cursor, which reads, changes and searches the records of one attached collection.
 * Attach must succeed first; after that the record methods reach the store through Records(),
 * which fails for an unattached cursor. The bodies run inside Guard, so failures come back as a
 * Result with the text in the cursor's own lastError_.
 */
#include "com/DsCursor.h"

namespace midas::com {

// Gives back the reference Attach took; base_ is null if no Attach succeeded.
DsCursor::~DsCursor() {
    if (base_) base_->Release();
}

Result DsCursor::QueryInterface(const Guid& iid, void** out) {
    if (out == nullptr) return kInvalidArgument;
    if (iid == kIidUnknown || iid == kIidDSCursor) {
        *out = static_cast<IDSCursor*>(this);
        AddRef();
        return kOk;
    }
    *out = nullptr;
    return kNoInterface;
}

uint32_t DsCursor::Release() {
    const uint32_t left = refs_.Drop();
    if (left == 0) delete this;
    return left;
}

// Reports a missing collection through Fail, so it must be called from inside a Guard body.
store::Collection& DsCursor::Records() {
    if (!base_) Fail(kInvalidArgument, "the cursor is not attached to a collection");
    return base_->collection();
}

Result DsCursor::Attach(IDSBase* base) {
    return Guard(lastError_, [&] {
        if (base == nullptr) Fail(kInvalidArgument, "no collection given");
        void* own = nullptr;
        // Only an object that knows kIidEngineBase passes, which makes the cast to DsBase below
        // valid. A failure here keeps the earlier attachment.
        if (base->QueryInterface(kIidEngineBase, &own) != kOk)
            Fail(kInvalidArgument, "the collection does not belong to this engine");
        // The new reference is already held at this point. Attaching again to the same collection
        // when this cursor holds its last reference takes the count from 1 to 2 and back to 1,
        // never to 0.
        if (base_) base_->Release();
        base_ = static_cast<DsBase*>(own);  // the reference QueryInterface took is ours
        return kOk;
    });
}

Result DsCursor::GetValue(uint64_t position, uint32_t field, FieldValue* out) {
    return Guard(lastError_, [&] {
        if (out == nullptr) Fail(kInvalidArgument, "no place for the value given");
        *out = Records().Value(position, field);
        return kOk;
    });
}

Result DsCursor::InsertRecord(const FieldValue* values, uint32_t count, bool uniqueKey,
                              uint64_t* newPosition) {
    return Guard(lastError_, [&] {
        const uint64_t at = Records().Insert(values, count, uniqueKey);
        // The caller may pass null when the position is of no interest; it is written only after
        // the insert succeeded.
        if (newPosition) *newPosition = at;
        return kOk;
    });
}

Result DsCursor::ModifyRecord(uint64_t position, const FieldValue* values, uint32_t count,
                              bool uniqueKey, uint64_t* newPosition) {
    return Guard(lastError_, [&] {
        const uint64_t at = Records().Modify(position, values, count, uniqueKey);
        if (newPosition) *newPosition = at;
        return kOk;
    });
}

Result DsCursor::DeleteRecord(uint64_t position) {
    return Guard(lastError_, [&] {
        Records().Erase(position);
        return kOk;
    });
}

template <typename Find>
Result DsCursor::Locate(const char* text, size_t size, uint64_t* position, Find find) {
    return Guard(lastError_, [&] {
        // An empty search text may come as a null pointer with size 0.
        if (position == nullptr || (text == nullptr && size != 0))
            Fail(kInvalidArgument, "no search text or no place for the position given");
        if (!find(Records(), std::string_view(text ? text : "", size), position)) {
            // A miss is a normal outcome and throws nothing, so the message Guard would otherwise
            // keep is set by hand.
            lastError_ = "no record found";
            return kNotFound;
        }
        return kOk;
    });
}

Result DsCursor::LocatePrefix(const char* text, size_t size, uint64_t* position) {
    return Locate(text, size, position, [](store::Collection& c, std::string_view t, uint64_t* p) {
        return c.FindPrefix(t, p);
    });
}

Result DsCursor::LocateExact(const char* text, size_t size, uint64_t* position) {
    return Locate(text, size, position, [](store::Collection& c, std::string_view t, uint64_t* p) {
        return c.FindExact(t, p);
    });
}

}  // namespace midas::com
