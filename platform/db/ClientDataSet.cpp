/*
 * Keeps a collection in an engine base, reads and changes it through a cursor, and tracks one
 * current position. An edit or insert works on buffer_, a copy of the record's values, which
 * PostBuffer() hands to the engine and DropBuffer() throws away; moves and saves settle it first
 * through ResolvePending(). While the store is closed, snapshot_ holds what the next Open() starts
 * from: packet bytes, a kept base, or the error of a refused file. Members are brought up to date
 * before the links and handlers are called, since those may read the store at once.
 */
#include "ClientDataSet.h"

#include <algorithm>
#include <cstring>

#include "BuiltInSchema.h"
#include "DataLink.h"
#include "EngineLoader.h"
#include "FileLoad.h"
#include "FileSave.h"
#include "midas/StringSink.h"
#include "midas/dsintf.h"

namespace db {
namespace {

using Value = std::optional<std::string>;

// Folds ASCII letters only; other bytes must match exactly. Texts of different length are unequal,
// because std::equal gets both ends.
bool EqualNoCase(std::string_view a, std::string_view b) {
    return std::equal(a.begin(), a.end(), b.begin(), b.end(), [](char x, char y) {
        auto lower = [](char c) { return (c >= 'A' && c <= 'Z') ? char(c - 'A' + 'a') : c; };
        return lower(x) == lower(y);
    });
}

FieldKind FromEngine(midas::FieldKind kind) {
    switch (kind) {
        case midas::FieldKind::String:
            return FieldKind::String;
        case midas::FieldKind::FormattedMemo:
            return FieldKind::FormattedMemo;
        case midas::FieldKind::Graphic:
            return FieldKind::Graphic;
        case midas::FieldKind::Memo:
            return FieldKind::Memo;
        case midas::FieldKind::Blob:
            return FieldKind::Blob;
        case midas::FieldKind::Other:
            return FieldKind::Other;
    }
    // Catches a value outside the enumerators, which the switch lets through.
    return FieldKind::Other;
}

midas::FieldKind ToEngine(FieldKind kind) {
    switch (kind) {
        case FieldKind::String:
            return midas::FieldKind::String;
        case FieldKind::FormattedMemo:
            return midas::FieldKind::FormattedMemo;
        case FieldKind::Graphic:
            return midas::FieldKind::Graphic;
        case FieldKind::Memo:
            return midas::FieldKind::Memo;
        case FieldKind::Blob:
            return midas::FieldKind::Blob;
        case FieldKind::Other:
            return midas::FieldKind::Other;
    }
    return midas::FieldKind::Other;
}

}  // namespace

// The record being inserted or edited.
struct ClientDataSet::Buffer {
    // One slot per field, in field order. nullopt is a null value, kept apart from an empty string
    // until it is posted.
    std::vector<Value> values;
    // Set by SetCurrentValue(), even when the new value equals the old one. ResolvePending() posts
    // the record if one of these is set and drops it otherwise.
    std::vector<bool> changed;
    // The key as it was when the edit began. PostBuffer() compares against it and reports it to
    // the change listener as the old key.
    Value originalKey;
    bool inserting = false;
};

ClientDataSet::ClientDataSet(EngineLoader& engine, std::string name,
                             std::vector<FieldDef> fieldDefs, std::string keyField,
                             std::string initialSnapshot)
    : engine_(engine),
      name_(std::move(name)),
      fieldDefs_(std::move(fieldDefs)),
      keyField_(std::move(keyField)) {
    if (!initialSnapshot.empty()) snapshot_ = std::move(initialSnapshot);
}

ClientDataSet::~ClientDataSet() {
    // Goes through a copy, so that the loop stays valid if a source removes itself from sources_
    // while it detaches.
    for (DataSource* source : std::vector<DataSource*>(sources_)) source->SetDataSet(nullptr);
}

std::unique_ptr<ClientDataSet> ClientDataSet::MakeBuiltIn(EngineLoader& engine, std::string name) {
    return std::make_unique<ClientDataSet>(engine, std::move(name), BuiltInFieldDefs(), kKeyField,
                                           BuiltInEmptyPacket());
}

// --- errors and notifications ---

DbError ClientDataSet::Prefixed(ErrorCode code, std::string_view text) const {
    return DbError::Prefixed(code, name_, text);
}

DbError ClientDataSet::EngineFailure(midas::Result r, const char* message) const {
    std::string text = message && *message ? message : "The data engine failed";
    switch (r) {
        case midas::kKeyViolation:
            return Prefixed(ErrorCode::KeyViolation, text);
        case midas::kBadPacket:
            return Prefixed(ErrorCode::BadPacket, text);
        case midas::kNoKeyField:
            return Prefixed(ErrorCode::FieldNotFound, "Field '" + keyField_ + "' not found");
        default:
            return Prefixed(ErrorCode::Engine, text);
    }
}

void ClientDataSet::RequireOpen() const {
    if (state_ == DataSetState::Closed)
        throw Prefixed(ErrorCode::ClosedDataSet,
                       "Cannot perform this operation on a closed dataset");
}

template <class F>
void ClientDataSet::ForEachLink(F&& f) {
    // Copies: a hook may attach or detach links.
    for (DataSource* source : std::vector<DataSource*>(sources_))
        for (DataLink* link : std::vector<DataLink*>(source->Links())) f(*link);
}

void ClientDataSet::AddSource(DataSource* source) {
    sources_.push_back(source);
}

void ClientDataSet::RemoveSource(DataSource* source) {
    sources_.erase(std::remove(sources_.begin(), sources_.end(), source), sources_.end());
}

// While controls are disabled a move is only noted, so ten calls of Next() end in a single
// DataSetScrolled() when they are enabled again. The after-scroll handler is not held back and
// runs for each move.
void ClientDataSet::ShowScroll() {
    if (controlsDisabled_ > 0) {
        scrollHidden_ = true;
        return;
    }
    ForEachLink([](DataLink& link) { link.DataSetScrolled(); });
}

void ClientDataSet::EnableControls() {
    // Calls nest: with a count of 2 the first call lowers it to 1 and returns. A surplus call at 0
    // stops at the first test, before the decrement, so the count cannot go negative.
    if (controlsDisabled_ == 0 || --controlsDisabled_ > 0 || !scrollHidden_) return;
    scrollHidden_ = false;
    ShowScroll();
}

void ClientDataSet::UpdateLinks() {
    ForEachLink([](DataLink& link) { link.UpdateRecord(); });
}

void ClientDataSet::SetState(DataSetState state) {
    if (state == state_) return;
    // Stored before the links are told, so a hook that asks for the state gets the new one.
    state_ = state;
    ForEachLink([](DataLink& link) { link.StateChanged(); });
}

void ClientDataSet::NotifyAfterScroll() {
    if (afterScroll_) afterScroll_(*this);
}

// --- opening and closing ---

void ClientDataSet::BuildFields() {
    fields_.clear();
    keyIndex_ = -1;
    std::vector<FieldDef> defs;
    const uint32_t count = base_->FieldCount();
    for (uint32_t i = 0; i < count; ++i) {
        midas::FieldDesc desc{};
        if (const auto r = base_->GetFieldDesc(i, &desc); r != midas::kOk)
            throw EngineFailure(r, base_->LastError());
        // The name is a fixed array; this ends it with a zero even if the engine filled it
        // completely.
        desc.name[sizeof desc.name - 1] = '\0';
        defs.push_back({desc.name, FromEngine(desc.kind), desc.size});
        // The first matching field becomes the key. With no match keyIndex_ stays -1, which the
        // code using it has to allow for.
        if (keyIndex_ < 0 && EqualNoCase(desc.name, keyField_)) keyIndex_ = static_cast<int>(i);
    }
    for (size_t i = 0; i < defs.size(); ++i)
        fields_.push_back(std::make_unique<Field>(*this, static_cast<int>(i), defs[i]));
    // The opened collection's fields are what a later CreateDataSet builds.
    fieldDefs_ = std::move(defs);
}

void ClientDataSet::OpenFromSnapshot() {
    // Opening again after a refused file gives the same error again.
    if (const auto* unreadable = std::get_if<DbError>(&snapshot_)) throw *unreadable;
    EngineRef<midas::IDSBase> base;
    // Takes a second reference and leaves snapshot_ as it is, so a failure further down loses
    // nothing and Open() can be tried again.
    if (const auto* closed = std::get_if<EngineRef<midas::IDSBase>>(&snapshot_)) base = *closed;
    // A kept base already has its records and its key field, so it needs just a new cursor. Packet
    // bytes have to be loaded and keyed first.
    if (!base) {
        base = engine_.CreateBase();
        const auto& packet = std::get<std::string>(snapshot_);
        if (const auto r = LoadPacket(*base.get(), packet, progress_); r != midas::kOk)
            throw EngineFailure(r, base->LastError());
        if (const auto r = base->SetKeyField(keyField_.c_str()); r != midas::kOk)
            throw EngineFailure(r, base->LastError());
    }
    auto cursor = engine_.CreateCursor();
    if (const auto r = cursor->Attach(base.get()); r != midas::kOk)
        throw EngineFailure(r, cursor->LastError());
    // The members are set after the last step that can fail; an error above leaves them as they
    // were.
    base_ = std::move(base);
    cursor_ = std::move(cursor);
}

void ClientDataSet::Open() {
    if (Active()) return;
    if (!HasSnapshot())
        throw Prefixed(ErrorCode::MissingData, "Missing data provider or data packet");
    OpenFromSnapshot();
    try {
        BuildFields();
    } catch (...) {
        // Takes back what OpenFromSnapshot() set. snapshot_ has not been released yet, so the
        // collection is still there for another try.
        fields_.clear();
        cursor_.reset();
        base_.reset();
        throw;
    }
    snapshot_ = std::monostate();
    const bool empty = cursor_->RecordCount() == 0;
    // An empty collection has no current record: position -1, and at its end from the start.
    current_ = empty ? -1 : 0;
    eof_ = empty;
    SetState(DataSetState::Browse);
    ForEachLink([](DataLink& link) { link.ActiveChanged(); });
    if (!empty) NotifyAfterScroll();
}

void ClientDataSet::Close() {
    CloseKeeping(true);
}

void ClientDataSet::CloseKeeping(bool takeSnapshot) {
    if (!Active()) return;
    // A pending edit is thrown away here, not posted; whoever wants to keep it must call Post()
    // first.
    buffer_.reset();
    // Unwritten control changes go with it, so that no link tries to write into a closed store.
    ForEachLink([](DataLink& link) { link.ResetModified(); });
    // The Field objects end here, so a pointer to one must not be kept across a close. FieldLink
    // looks its field up by name each time for that reason.
    fields_.clear();
    keyIndex_ = -1;
    cursor_.reset();
    // The closed collection itself is the snapshot: nothing else touches it until it is opened
    // again or replaced, and keeping it spares copying the whole collection twice.
    snapshot_ = std::monostate();
    if (takeSnapshot && base_) snapshot_ = std::move(base_);
    base_.reset();
    current_ = -1;
    eof_ = true;
    SetState(DataSetState::Closed);
    ForEachLink([](DataLink& link) { link.ActiveChanged(); });
}

void ClientDataSet::CreateDataSet() {
    if (Active())
        throw Prefixed(ErrorCode::OpenDataSet, "Cannot perform this operation on an open dataset");
    if (fieldDefs_.empty())
        throw DbError(ErrorCode::NoFieldsDefined, "No fields defined.  Cannot create dataset");
    std::vector<midas::FieldDesc> descs;
    for (const FieldDef& def : fieldDefs_) {
        midas::FieldDesc desc{};
        // A name must leave room for its closing zero. desc starts zeroed, so copying fewer bytes
        // than the array holds leaves it terminated.
        if (def.name.empty() || def.name.size() >= sizeof desc.name)
            throw DbError(ErrorCode::InvalidArgument, "Invalid field name '" + def.name + "'");
        std::memcpy(desc.name, def.name.data(), def.name.size());
        desc.kind = ToEngine(def.kind);
        desc.size = def.size;
        descs.push_back(desc);
    }
    auto base = engine_.CreateBase();
    auto cursor = engine_.CreateCursor();
    if (const auto r = base->CreateEmpty(descs.data(), static_cast<uint32_t>(descs.size()));
        r != midas::kOk)
        throw EngineFailure(r, base->LastError());
    if (const auto r = base->SetKeyField(keyField_.c_str()); r != midas::kOk)
        throw EngineFailure(r, base->LastError());
    if (const auto r = cursor->Attach(base.get()); r != midas::kOk)
        throw EngineFailure(r, cursor->LastError());
    // The engine has accepted the fields, the key and the cursor by now; an error before this
    // point leaves the store as it was.
    base_ = std::move(base);
    cursor_ = std::move(cursor);
    BuildFields();
    snapshot_ = std::monostate();
    current_ = -1;
    eof_ = true;
    SetState(DataSetState::Browse);
    ForEachLink([](DataLink& link) { link.ActiveChanged(); });
}

// --- files ---

void ClientDataSet::LoadFromFile(const std::string& fileName) {
    try {
        LoadFileWhole(fileName);
        if (!unreadableFile_.empty() && SameFileKey(fileName) == unreadableFile_)
            unreadableFile_.clear();  // taken now: a save over it replaces what it read
    } catch (...) {
        // Whatever stopped the load (content, memory, permission, a failing read), the file was
        // not taken: the first save over it keeps it first.
        if (std::string key = UntakenFileKey(fileName); !key.empty()) unreadableFile_ = key;
        throw;
    }
}

void ClientDataSet::LoadFileWhole(const std::string& fileName) {
    // The file is read before closing: what is open now is the snapshot only when the file cannot
    // be read or is empty, and keeping it costs nothing, while copying it would.
    // The collection held now takes the file's in its place, only once the file is accepted.
    EngineRef<midas::IDSBase> into = base_;
    // A store that is already closed offers the base it kept as its snapshot instead.
    if (const auto* closed = std::get_if<EngineRef<midas::IDSBase>>(&snapshot_); closed && !into)
        into = *closed;
    FileLoad file;
    try {
        file = LoadFile(engine_, std::move(into), fileName, progress_, readFailure_);
    } catch (...) {
        // Every failed load leaves the store closed, also one that ran out of memory.
        Close();
        throw;
    }
    // An empty file leaves the collection as it is, but closing and reopening drops a pending edit
    // and goes back to the first record.
    if (file.outcome == FileLoad::Outcome::Empty) {
        CloseKeeping(true);
        Open();
        return;
    }
    // Any other content replaces the snapshot. Content the engine cannot open is kept as the
    // error it gives, so that a later Open fails the same way without holding the bytes.
    CloseKeeping(false);
    snapshot_ = std::monostate();  // a store that was closed already kept its snapshot
    if (file.outcome == FileLoad::Outcome::Refused) {
        snapshot_ = EngineFailure(file.result, file.message.c_str());
    } else if (const auto r = file.base->SetKeyField(keyField_.c_str()); r != midas::kOk) {
        // The file was readable but lacks the key field; it is refused just like unreadable
        // content.
        snapshot_ = EngineFailure(r, file.base->LastError());
    } else {
        snapshot_ = std::move(file.base);
    }
    // If an error was stored above, this call throws it, and that is how the caller learns that
    // the file was refused.
    Open();
}

std::string ClientDataSet::SaveToBytes(midas::PacketForm form) {
    RequireOpen();
    // Settles the pending record first so that the bytes contain it. If that post fails, for
    // instance on a duplicate key, nothing is written.
    ResolvePending();
    midas::StringSink sink;
    if (const auto r = base_->WritePacket(form, &sink); r != midas::kOk)
        throw EngineFailure(r, base_->LastError());
    // A member of a local object is not moved by a plain return; without std::move the whole
    // packet would be copied.
    return std::move(sink.bytes);
}

void ClientDataSet::SaveToFile(const std::string& fileName) {
    // Saving a closed store does nothing and reports nothing, whereas SaveToBytes() throws.
    if (!Active()) return;
    ResolvePending();
    // Has to run before SaveFile(), which puts the collection in place of the old content.
    KeepUntakenFile(fileName, unreadableFile_);
    if (const auto r = SaveFile(*base_.get(), fileName, progress_, writeFailure_); r != midas::kOk)
        throw EngineFailure(r, base_->LastError());
    // The file now holds this collection, so later saves have nothing of it left to keep.
    if (!unreadableFile_.empty() && SameFileKey(fileName) == unreadableFile_)
        unreadableFile_.clear();
}

// --- records ---

int64_t ClientDataSet::RecordCount() const {
    RequireOpen();
    return static_cast<int64_t>(cursor_->RecordCount());
}

void ClientDataSet::BeginInsert() {
    buffer_ = std::make_unique<Buffer>();
    buffer_->values.assign(fields_.size(), std::nullopt);
    buffer_->changed.assign(fields_.size(), false);
    buffer_->inserting = true;
    // One past the last record: with records 0 to 2 the blank one is at 3. ValueViewAt()
    // recognises it by this position and reads it from the buffer.
    current_ = static_cast<int64_t>(cursor_->RecordCount());
    // The blank record is not part of the collection: an empty one still has nothing to go through.
    eof_ = current_ == 0;
    SetState(DataSetState::Insert);
    ForEachLink([](DataLink& link) { link.DataSetChanged(); });
}

void ClientDataSet::Append() {
    RequireOpen();
    // A blank record nobody filled in is dropped here, so two calls in a row do not leave an empty
    // record behind.
    ResolvePending();
    BeginInsert();
    NotifyAfterScroll();
}

void ClientDataSet::Edit() {
    RequireOpen();
    // An edit or insert already running keeps its buffer and the changes in it.
    if (state_ != DataSetState::Browse) return;
    // With no record to edit this becomes an insert, so a caller can find the state to be Insert
    // afterwards, not Edit.
    if (cursor_->RecordCount() == 0) {
        BeginInsert();
        NotifyAfterScroll();
        return;
    }
    // Filled as a local first: if a value cannot be read, the store stays in Browse without a
    // half-filled buffer.
    auto buffer = std::make_unique<Buffer>();
    for (size_t i = 0; i < fields_.size(); ++i) {
        midas::FieldValue v{};
        if (const auto r = cursor_->GetValue(current_, static_cast<uint32_t>(i), &v);
            r != midas::kOk)
            throw EngineFailure(r, cursor_->LastError());
        buffer->values.push_back(
            v.isNull ? Value() : Value(std::string(reinterpret_cast<const char*>(v.data), v.size)));
    }
    buffer->changed.assign(fields_.size(), false);
    if (keyIndex_ >= 0) buffer->originalKey = buffer->values[keyIndex_];
    buffer_ = std::move(buffer);
    SetState(DataSetState::Edit);
}

// Hands the buffer to the engine. If the engine refuses it, the error is thrown with buffer_ and
// the state untouched, so the user can correct the record and post again.
void ClientDataSet::PostBuffer() {
    std::vector<midas::FieldValue> values;
    // These entries point into the buffer's strings and copy nothing, so the buffer must stay
    // unchanged until the engine call returns.
    for (const Value& v : buffer_->values) {
        if (v)
            values.push_back({reinterpret_cast<const uint8_t*>(v->data()),
                              static_cast<uint32_t>(v->size()), false});
        else
            values.push_back({nullptr, 0, true});
    }
    uint64_t position = 0;
    midas::Result r;
    if (buffer_->inserting) {
        r = cursor_->InsertRecord(values.data(), static_cast<uint32_t>(values.size()), true,
                                  &position);
    } else {
        // Only a changed key is checked, so records with equal keys from a file stay editable.
        const bool keyChanged =
            keyIndex_ >= 0 && buffer_->values[keyIndex_] != buffer_->originalKey;
        r = cursor_->ModifyRecord(static_cast<uint64_t>(current_), values.data(),
                                  static_cast<uint32_t>(values.size()), keyChanged, &position);
    }
    if (r != midas::kOk) throw EngineFailure(r, cursor_->LastError());
    std::optional<StoreChange> change;
    if (changeListener_) {
        change.emplace();
        change->kind = buffer_->inserting ? StoreChange::Kind::Insert : StoreChange::Kind::Modify;
        if (!buffer_->inserting) {
            change->position = current_;
            change->oldKey = buffer_->originalKey;
        }
        change->newPosition = static_cast<int64_t>(position);
        // Moving the values out is possible only now that the engine has taken them; a refused
        // post still needs them.
        change->values = std::move(buffer_->values);
    }
    // Gone before the links are told: while a buffer exists, ValueViewAt() reads the current
    // position from it and not from the stored record.
    buffer_.reset();
    // The engine says where the record ended up, since a new or changed key can place it elsewhere
    // in the order.
    current_ = static_cast<int64_t>(position);
    eof_ = false;
    SetState(DataSetState::Browse);
    ForEachLink([](DataLink& link) { link.DataSetChanged(); });
    if (change) changeListener_(*change);
}

void ClientDataSet::Post() {
    if (state_ != DataSetState::Insert && state_ != DataSetState::Edit)
        throw Prefixed(ErrorCode::NotEditing, "Dataset not in edit or insert mode");
    // Lets the controls write their unwritten content into the buffer before it is posted. Unlike
    // ResolvePending(), Post() then posts even if no value was changed.
    UpdateLinks();
    PostBuffer();
}

void ClientDataSet::DropBuffer() {
    const bool inserting = buffer_->inserting;
    buffer_.reset();
    ForEachLink([](DataLink& link) { link.ResetModified(); });
    const auto count = static_cast<int64_t>(cursor_->RecordCount());
    // The blank record's position no longer exists, so the last record becomes current: 2 of 3
    // records, or -1 in an empty collection.
    if (inserting) current_ = count - 1;
    eof_ = count == 0;  // settled on a record again, if there is one
    SetState(DataSetState::Browse);
    // A dropped insert takes a row away, so the links hear that the collection changed. A dropped
    // edit alters just this record's values, and nullptr stands for all its fields.
    if (inserting)
        ForEachLink([](DataLink& link) { link.DataSetChanged(); });
    else
        ForEachLink([](DataLink& link) { link.RecordChanged(nullptr); });
}

void ClientDataSet::Cancel() {
    if (state_ != DataSetState::Insert && state_ != DataSetState::Edit) return;
    // Remembered here because DropBuffer() destroys the buffer. Only a cancelled insert moves the
    // position and so needs the scroll notice.
    const bool inserting = buffer_->inserting;
    DropBuffer();
    if (inserting) NotifyAfterScroll();
}

// Settles a running edit before a move or save. A record that was merely put into edit state is
// dropped, so looking at it and moving on writes nothing. A failed post throws, which stops the
// caller's move too and leaves the edit open.
void ClientDataSet::ResolvePending() {
    RequireOpen();
    if (state_ == DataSetState::Browse) return;
    // Must precede the test below: a control's unwritten text sets its changed flag only when it
    // is written into the buffer.
    UpdateLinks();
    const auto& changed = buffer_->changed;
    if (std::find(changed.begin(), changed.end(), true) != changed.end())
        PostBuffer();
    else
        DropBuffer();
}

void ClientDataSet::Delete() {
    RequireOpen();
    // The blank record is not stored yet, so deleting it means cancelling the insert.
    if (state_ == DataSetState::Insert) {
        Cancel();
        return;
    }
    // Dropped and not posted: a post could fail on its key, or move the record that is about to
    // go.
    if (state_ == DataSetState::Edit) DropBuffer();
    if (current_ < 0)
        throw Prefixed(ErrorCode::EmptyDataSet,
                       "Cannot perform this operation on an empty dataset");
    // The old key is read before the deletion, as it cannot be read afterwards.
    std::optional<StoreChange> change;
    if (changeListener_) {
        change.emplace();
        change->kind = StoreChange::Kind::Delete;
        change->position = current_;
        if (keyIndex_ >= 0 && !CurrentIsNull(keyIndex_)) change->oldKey = CurrentValue(keyIndex_);
    }
    if (const auto r = cursor_->DeleteRecord(static_cast<uint64_t>(current_)); r != midas::kOk)
        throw EngineFailure(r, cursor_->LastError());
    const auto count = static_cast<int64_t>(cursor_->RecordCount());
    // The following record moves into the gap, so the position stays. Deleting 4 of 0 to 4 gives
    // min(4, 3) = 3, and deleting the sole record gives min(0, -1) = -1.
    current_ = std::min(current_, count - 1);
    eof_ = count == 0;
    ForEachLink([](DataLink& link) { link.DataSetChanged(); });
    if (change) changeListener_(*change);
    NotifyAfterScroll();
}

void ClientDataSet::EmptyDataSet() {
    RequireOpen();
    ResolvePending();
    if (const auto r = base_->EmptyRecords(); r != midas::kOk)
        throw EngineFailure(r, base_->LastError());
    current_ = -1;
    eof_ = true;
    ForEachLink([](DataLink& link) { link.DataSetChanged(); });
    // A default StoreChange is what tells the listener that the collection was emptied.
    if (changeListener_) changeListener_(StoreChange{});
}

// The end is reached by stepping past the last record, not by arriving on it. With 3 records, two
// calls from position 0 lead to 2; the third leaves the position at 2 and sets eof_, so a loop
// that runs until eof_ sees the last record too.
void ClientDataSet::Next() {
    RequireOpen();
    ResolvePending();
    if (eof_) return;
    if (current_ + 1 < static_cast<int64_t>(cursor_->RecordCount()))
        ++current_;
    else
        eof_ = true;
    ShowScroll();
    NotifyAfterScroll();
}

void ClientDataSet::MoveTo(int64_t position) {
    RequireOpen();
    ResolvePending();
    // Counted after the pending record is settled, because posting an insert adds one.
    const auto count = static_cast<int64_t>(cursor_->RecordCount());
    if (count == 0) {
        eof_ = true;
        return;
    }
    // Positions outside the collection go to the nearest end: with 3 records, 10 becomes 2 and -4
    // becomes 0.
    current_ = std::clamp<int64_t>(position, 0, count - 1);
    eof_ = false;
    ShowScroll();
    NotifyAfterScroll();
}

void ClientDataSet::First() {
    MoveTo(0);
}

// The arguments are checked before ResolvePending(), so a wrong call throws without touching a
// pending edit. A search that finds nothing returns false, but has settled that edit by then.
bool ClientDataSet::Locate(std::string_view fieldName, std::string_view text,
                           LocateOptions options) {
    RequireOpen();
    const Field& field = FieldByName(fieldName);
    if (field.Index() != keyIndex_)
        throw DbError(ErrorCode::InvalidArgument,
                      "The key search works on the key field " + keyField_ + " only");
    const bool prefix = options.caseInsensitive && options.partialKey;
    if (!prefix && (options.caseInsensitive || options.partialKey))
        throw DbError(ErrorCode::InvalidArgument,
                      "The key search is either exact or case-insensitive and partial");
    ResolvePending();
    if (text.empty()) return false;
    uint64_t position = 0;
    const auto r = prefix ? cursor_->LocatePrefix(text.data(), text.size(), &position)
                          : cursor_->LocateExact(text.data(), text.size(), &position);
    if (r == midas::kNotFound) return false;
    if (r != midas::kOk) throw EngineFailure(r, cursor_->LastError());
    current_ = static_cast<int64_t>(position);
    eof_ = false;
    // Sent even while controls are disabled, unlike the notice that ShowScroll() holds back.
    ForEachLink([](DataLink& link) { link.RecordLocated(); });
    NotifyAfterScroll();
    return true;
}

// --- fields and values ---

Field* ClientDataSet::FindField(std::string_view name) {
    for (const auto& field : fields_)
        if (EqualNoCase(field->FieldName(), name)) return field.get();
    return nullptr;
}

Field& ClientDataSet::FieldByName(std::string_view name) {
    if (Field* field = FindField(name)) return *field;
    throw Prefixed(ErrorCode::FieldNotFound, "Field '" + std::string(name) + "' not found");
}

// Gives a view into the buffer or the engine's data without copying; use it before the store
// changes. Null and empty values both come back as an empty view.
std::string_view ClientDataSet::ValueViewAt(int64_t position, int field) const {
    RequireOpen();
    if (field < 0 || field >= static_cast<int>(fields_.size()))
        throw DbError(ErrorCode::InvalidArgument, "No field number " + std::to_string(field));
    // The record being edited or inserted is read with its unposted changes. This must precede the
    // range check, because the blank record lies one past the last stored position.
    if (buffer_ && position == current_) {
        const Value& v = buffer_->values[field];
        return v ? std::string_view(*v) : std::string_view();
    }
    if (position < 0 || position >= static_cast<int64_t>(cursor_->RecordCount()))
        throw DbError(ErrorCode::InvalidArgument,
                      "No record at position " + std::to_string(position));
    midas::FieldValue v{};
    if (const auto r =
            cursor_->GetValue(static_cast<uint64_t>(position), static_cast<uint32_t>(field), &v);
        r != midas::kOk)
        throw EngineFailure(r, cursor_->LastError());
    return v.isNull ? std::string_view()
                    : std::string_view(reinterpret_cast<const char*>(v.data), v.size);
}

std::string ClientDataSet::ValueAt(int64_t position, int field) const {
    return std::string(ValueViewAt(position, field));
}

// Only the size is looked at: a huge value is not copied to find that it is not empty.
bool ClientDataSet::IsNullAt(int64_t position, int field) const {
    // A stored empty string therefore counts as null as well.
    return ValueViewAt(position, field).empty();
}

std::string ClientDataSet::CurrentValue(int field) const {
    // A closed store or a missing record gives an empty value here, where ValueAt() would throw.
    if (!Active() || current_ < 0) return {};
    return ValueAt(current_, field);
}

std::string ClientDataSet::CurrentValuePrefix(int field, size_t most, uint64_t* size) const {
    const std::string_view value =
        Active() && current_ >= 0 ? ValueViewAt(current_, field) : std::string_view();
    // The full size, not the returned one: with 5000 bytes stored and most at 1000, *size is 5000
    // and 1000 bytes are copied, so the caller can tell that the value was cut.
    if (size) *size = value.size();
    return std::string(value.substr(0, most));
}

bool ClientDataSet::CurrentIsNull(int field) const {
    return !Active() || current_ < 0 || IsNullAt(current_, field);
}

void ClientDataSet::SetCurrentValue(int field, std::optional<std::string> value) {
    RequireOpen();
    if (field < 0 || field >= static_cast<int>(fields_.size()))
        throw DbError(ErrorCode::InvalidArgument, "No field number " + std::to_string(field));
    // Edit() may start an insert instead if the collection is empty; either way buffer_ exists
    // afterwards.
    if (state_ == DataSetState::Browse) Edit();
    buffer_->values[field] = std::move(value);
    buffer_->changed[field] = true;
    const Field* changed = fields_[field].get();
    // Goes to all links, the writing one included; FieldLink skips the echo of its own save by its
    // writing_ flag.
    ForEachLink([changed](DataLink& link) { link.RecordChanged(changed); });
}

}  // namespace db
