/*
 * Implements the collection object that callers reach through three interfaces, all working on one
 * store::Collection. Data enters it by CreateEmpty, by LoadPacket in one block, or by a load in
 * pieces: BeginLoad, then LoadRoom and LoadCommit in turn, then EndLoad, which delivers the result
 * into the collection. The bodies that fill, write or key the collection run inside Guard, so a
 * Fail in them ends the call with its code and leaves the text in lastError_.
 */
#include "com/DsBase.h"

#include <vector>

#include "packet/Packet.h"

namespace midas::com {

// Builds the collator here and hands it to the collection as a shared const object. The
// KeyCollator constructor throws when ICU cannot open the Czech rules, and no Guard surrounds it
// here.
DsBase::DsBase() : collection_(std::make_shared<const order::KeyCollator>()) {}

// Each interface base has its own address inside the object, so the cast must match the identifier
// asked for. kIidUnknown is answered through IDSBase every time, which gives callers one stable
// address to compare. The kIidEngineBase branch stores a DsBase pointer, the type DsCursor::Attach
// casts back to.
Result DsBase::QueryInterface(const Guid& iid, void** out) {
    if (out == nullptr) return kInvalidArgument;
    if (iid == kIidUnknown || iid == kIidDSBase) {
        *out = static_cast<IDSBase*>(this);
    } else if (iid == kIidDSLoadProgress) {
        *out = static_cast<IDSLoadProgress*>(this);
    } else if (iid == kIidDSLoadStream) {
        *out = static_cast<IDSLoadStream*>(this);
    } else if (iid == kIidEngineBase) {
        *out = this;
    } else {
        *out = nullptr;
        // Leaves before AddRef, so a refused query takes no reference.
        return kNoInterface;
    }
    AddRef();
    return kOk;
}

uint32_t DsBase::Release() {
    // The count is kept in a local because refs_ is gone after the delete. The atomic decrement
    // lets just one caller see zero.
    const uint32_t left = refs_.Drop();
    if (left == 0) delete this;
    return left;
}

Result DsBase::CreateEmpty(const FieldDesc* fields, uint32_t count) {
    return Guard(lastError_, [&] {
        // Tested before the pointer, so a count of 0 gives kNoFields even when fields is null.
        if (count == 0) Fail(kNoFields, "a collection needs at least one field");
        if (fields == nullptr) Fail(kInvalidArgument, "no field definitions given");
        // The schema is completed before Create is called, so a definition that FromDesc rejects
        // leaves the collection as it was.
        store::Schema schema;
        for (uint32_t i = 0; i < count; ++i) schema.fields.push_back(store::FromDesc(fields[i]));
        collection_.Create(std::move(schema));
        return kOk;
    });
}

Result DsBase::LoadPacket(const void* data, size_t size) {
    return Guard(lastError_, [&] {
        packet::Read(data, size, collection_, progress_);
        return kOk;
    });
}

Result DsBase::BeginLoad(uint64_t expectedSize) {
    return Guard(lastError_, [&] {
        // Dropped first so that the old stream and the new one never exist together. If building
        // the new one throws, no load is under way.
        stream_.reset();
        stream_ = std::make_unique<packet::PacketStream>(collection_.collator(), expectedSize);
        return kOk;
    });
}

// Gives the caller a place to write the next bytes and, in size, how many fit; LoadCommit then
// tells the stream how many were written.
Result DsBase::LoadRoom(void** data, size_t* size) {
    return Guard(lastError_, [&] {
        if (data == nullptr || size == nullptr) Fail(kInvalidArgument, "no place for the room");
        if (!stream_) Fail(kInvalidArgument, "no load has begun");
        *data = stream_->Room(size);
        return kOk;
    });
}

Result DsBase::LoadCommit(size_t size) {
    return Guard(lastError_, [&] {
        if (!stream_) Fail(kInvalidArgument, "no load has begun");
        stream_->Commit(size);
        return kOk;
    });
}

Result DsBase::EndLoad() {
    return Guard(lastError_, [&] {
        if (!stream_) Fail(kInvalidArgument, "no load has begun");
        // Taking the stream out of stream_ ends the load whatever Finish does. If it throws, the
        // local still frees the stream, and a second EndLoad reports that no load has begun.
        const std::unique_ptr<packet::PacketStream> stream = std::move(stream_);
        stream->Finish(collection_, progress_);
        return kOk;
    });
}

Result DsBase::WritePacket(PacketForm form, IByteSink* sink) {
    return Guard(lastError_, [&] {
        if (sink == nullptr) Fail(kInvalidArgument, "no byte sink given");
        if (collection_.schema().fields.empty()) Fail(kNoFields, "the collection has no fields");
        packet::Write(collection_, form, *sink);
        return kOk;
    });
}

// Runs outside Guard and leaves lastError_ alone, so GetFieldDesc can call it from inside its own
// Guard.
uint32_t DsBase::FieldCount() {
    return static_cast<uint32_t>(collection_.schema().fields.size());
}

Result DsBase::GetFieldDesc(uint32_t field, FieldDesc* out) {
    return Guard(lastError_, [&] {
        if (out == nullptr) Fail(kInvalidArgument, "no place for the field definition given");
        // Field numbers start at 0: with 3 fields, 0 to 2 pass and 3 is refused.
        if (field >= FieldCount())
            Fail(kInvalidArgument, "field number " + std::to_string(field) + " does not exist");
        *out = store::ToDesc(collection_.schema().fields[field]);
        return kOk;
    });
}

Result DsBase::SetKeyField(const char* name) {
    return Guard(lastError_, [&] {
        if (name == nullptr) Fail(kInvalidArgument, "no field name given");
        const int field = collection_.schema().Find(name);
        // Find reports an unknown name as a negative number, since 0 is a valid field.
        if (field < 0) Fail(kNoKeyField, std::string("the collection has no field '") + name + "'");
        collection_.SetKeyField(field);
        return kOk;
    });
}

Result DsBase::EmptyRecords() {
    return Guard(lastError_, [&] {
        collection_.Clear();
        return kOk;
    });
}

}  // namespace midas::com
