// The record store: one in-memory collection held by the data engine, in ascending key order, with
// one current record and the states Closed, Browse, Insert and Edit.
//
// Errors are DbError. The store's own messages carry its name in front ("cdsZB: ..."); the file,
// bitmap, engine-loading and "No fields defined" messages do not.
//
// After-scroll notification (SetAfterScroll) is sent, after the store has settled, on: an open or
// load of a collection that is not empty; Append; Edit of an empty collection; Cancel of an
// insert (also Delete in insert state); Delete; Next unless Eof was already true; Locate that
// found a record; MoveTo. Never on Post, Cancel of an edit, EmptyDataSet, CreateDataSet, Close,
// or a search that finds nothing.
//
// Resolving a pending change (before moves, Append, Locate, EmptyDataSet, SaveToFile): in insert
// or edit state the attached links write their modified values; then the record is posted if any
// field was changed (a failure stops the caller, the state stays), otherwise cancelled.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "DbError.h"
#include "EngineFwd.h"
#include "EngineRef.h"
#include "Field.h"
#include "StoreChange.h"

namespace files {
struct FailurePlan;
}

namespace db {

class DataSource;
class EngineLoader;

enum class DataSetState { Closed, Browse, Insert, Edit };

// How far a load or save has come, for a progress display. `total` 0: not known.
struct Progress {
    enum class Phase { Reading, Building, Writing };
    Phase phase;
    uint64_t done;
    uint64_t total;
};

struct LocateOptions {
    bool caseInsensitive = false;
    bool partialKey = false;
};

class ClientDataSet {
  public:
    // `fieldDefs` and `keyField` are what CreateDataSet builds from; `initialSnapshot` is the
    // packet that the first Open opens (empty: none). The store starts closed.
    ClientDataSet(EngineLoader& engine, std::string name, std::vector<FieldDef> fieldDefs,
                  std::string keyField, std::string initialSnapshot);
    ~ClientDataSet();
    ClientDataSet(const ClientDataSet&) = delete;
    ClientDataSet& operator=(const ClientDataSet&) = delete;

    // A closed store with the built-in definitions and the empty packet as its snapshot
    // (BuiltInSchema.h).
    static std::unique_ptr<ClientDataSet> MakeBuiltIn(EngineLoader& engine, std::string name);

    const std::string& Name() const { return name_; }
    DataSetState State() const { return state_; }
    bool Active() const { return state_ != DataSetState::Closed; }
    const std::string& KeyFieldName() const { return keyField_; }
    const std::vector<FieldDef>& FieldDefs() const { return fieldDefs_; }
    bool HasSnapshot() const { return !std::holds_alternative<std::monostate>(snapshot_); }

    // Opens a closed store from its snapshot, first record in key order current. An open store is
    // left alone. "Missing data provider or data packet" without a snapshot; the engine's error
    // for content it cannot read (the snapshot is kept, so the next Open fails alike).
    void Open();
    // Drops a pending change, takes the snapshot, closes. A closed store is left alone.
    void Close();
    // Closes, reads the whole file and opens with it; the file is read in pieces straight into
    // the engine's memory for its records (see FileLoad.h). "Cannot open file %s" (store stays
    // closed with its snapshot); a zero-length file reopens the snapshot; other content replaces
    // the snapshot, also when it cannot be read. An existing file that is not empty and that the
    // load did not take, for whatever reason (content, memory, permission, a failing read), is
    // remembered: the first save over it copies it to "<name>.bak" (or, that name taken,
    // "<name>.2.bak" and on) before replacing it, so that nothing is silently lost; where no
    // copy can be made, that save refuses ("Cannot keep a copy of %s before replacing it: ...").
    void LoadFromFile(const std::string& fileName);
    // Resolves a pending change and writes the whole collection as one packet: the XML form when
    // the name ends in ".xml" (any case), else the binary form. A closed store writes nothing.
    // The file is replaced atomically (temporary file in the same folder, flushed, renamed; the
    // target's permissions kept); where the folder is not writable but the file is, it is written
    // in place. "Cannot create file %s" when the file may not be created or replaced (empty name,
    // a folder, a missing folder, a read-only file); WriteFailed when the bytes do not all reach
    // the disk, and then the old file is left as it was.
    void SaveToFile(const std::string& fileName);
    // The packet of the open collection in memory (for tools and tests).
    std::string SaveToBytes(midas::PacketForm form);

    // A new empty collection from FieldDefs() (which an open takes from the opened collection);
    // discards the snapshot. Closed store only.
    void CreateDataSet();
    void EmptyDataSet();
    void Append();
    void Edit();
    void Post();
    void Cancel();
    void Delete();
    int64_t RecordCount() const;
    // The key search on the key field. With caseInsensitive and partialKey: the first record in
    // key order whose key begins with `text`, letter case ignored, matched literally. Without
    // options: the first record whose key equals `text` exactly. `text` is Windows-1250.
    bool Locate(std::string_view fieldName, std::string_view text, LocateOptions options);
    void Next();
    bool Eof() const { return eof_; }

    // Field objects of the open collection; names compared without regard to letter case.
    // FieldByName: "Field '%s' not found" (prefixed), also on a closed store.
    Field& FieldByName(std::string_view name);
    Field* FindField(std::string_view name);
    const std::vector<std::unique_ptr<Field>>& Fields() const { return fields_; }

    // For data-aware controls and reports.
    // Position of the current record in key order, 0-based; -1 when none; in insert state the
    // blank record's place after the last record (== RecordCount()).
    int64_t RecNo() const { return current_; }
    // Values of any record by position without moving the current record. The current record in
    // insert or edit state shows its entered values. DbError InvalidArgument out of range.
    std::string ValueAt(int64_t position, int field) const;
    // The same value read in place, without a copy: valid until the store next changes (a post,
    // a delete, an edit of that value, a load, a close). Reading the bytes from other threads is
    // safe while nothing changes the store.
    std::string_view ValueViewAt(int64_t position, int field) const;
    bool IsNullAt(int64_t position, int field) const;
    // Makes the record at `position` current as a control does: resolves a pending change,
    // notifies after-scroll. Positions past either end are clamped; nothing on an empty store.
    void MoveTo(int64_t position);
    // Moves to the first record (MoveTo(0)); with an empty collection only Eof is set.
    void First();

    // While disabled (calls nest), moves of the current record are not shown to the attached
    // links; enabling again shows them the current record once if it moved meanwhile. Other
    // changes reach the links as always, and so does the after-scroll notification. For walks
    // over many records (reports) that the windows follow only now and then.
    void DisableControls() { ++controlsDisabled_; }
    void EnableControls();
    bool ControlsDisabled() const { return controlsDisabled_ > 0; }

    void SetAfterScroll(std::function<void(ClientDataSet&)> handler) {
        afterScroll_ = std::move(handler);
    }
    // Called after each change that reached the collection: a successful post (also one made
    // when a pending change is resolved), a delete, an emptying. Not on loads or CreateDataSet.
    // It may not call the store; an error it throws passes to the caller of the change.
    void SetChangeListener(std::function<void(const StoreChange&)> listener) {
        changeListener_ = std::move(listener);
    }
    // Called now and then during LoadFromFile (bytes read, then records built) and SaveToFile
    // (bytes written). While it runs the store is busy: the handler must not call the store.
    void SetProgress(std::function<void(const Progress&)> handler) {
        progress_ = std::move(handler);
    }
    // Tests: makes SaveToFile's writes fail as a failing disk would (null: a sound disk).
    void SetWriteFailure(const files::FailurePlan* plan) { writeFailure_ = plan; }
    // Tests: makes LoadFromFile's reads fail once `plan->failAfter` bytes have been read, with
    // `plan->error` (null: a sound disk).
    void SetReadFailure(const files::FailurePlan* plan) { readFailure_ = plan; }

    // Used by Field and DataSource.
    std::string CurrentValue(int field) const;
    // At most `most` bytes of it, and its whole size in `size`: a huge value is not copied whole.
    std::string CurrentValuePrefix(int field, size_t most, uint64_t* size) const;
    bool CurrentIsNull(int field) const;
    void SetCurrentValue(int field, std::optional<std::string> value);
    void AddSource(DataSource* source);
    void RemoveSource(DataSource* source);

  private:
    struct Buffer;

    void RequireOpen() const;
    void ResolvePending();
    void PostBuffer();
    void DropBuffer();
    void OpenFromSnapshot();
    void CloseKeeping(bool takeSnapshot);
    void BuildFields();
    void BeginInsert();
    void SetState(DataSetState state);
    void NotifyAfterScroll();
    void LoadFileWhole(const std::string& fileName);
    template <class F>
    void ForEachLink(F&& f);
    void UpdateLinks();
    void ShowScroll();
    DbError EngineFailure(midas::Result r, const char* message) const;
    DbError Prefixed(ErrorCode code, std::string_view text) const;

    EngineLoader& engine_;
    std::string name_;
    std::vector<FieldDef> fieldDefs_;
    std::string keyField_;
    // The snapshot: none, packet bytes (the built-in empty collection), the error of file
    // content that the engine could not open, or the collection that was open when the store
    // closed or that a load read (never a null one).
    std::variant<std::monostate, std::string, DbError, EngineRef<midas::IDSBase>> snapshot_;
    std::function<void(ClientDataSet&)> afterScroll_;
    std::function<void(const Progress&)> progress_;
    std::function<void(const StoreChange&)> changeListener_;
    const files::FailurePlan* writeFailure_ = nullptr;
    const files::FailurePlan* readFailure_ = nullptr;
    std::vector<DataSource*> sources_;

    EngineRef<midas::IDSBase> base_;
    EngineRef<midas::IDSCursor> cursor_;
    std::vector<std::unique_ptr<Field>> fields_;
    int keyIndex_ = -1;
    DataSetState state_ = DataSetState::Closed;
    int64_t current_ = -1;
    bool eof_ = true;
    std::unique_ptr<Buffer> buffer_;
    std::string unreadableFile_;  // the last file that a load did not take (FileSave.h)
    int controlsDisabled_ = 0;
    bool scrollHidden_ = false;  // the current record moved while controls were disabled
};

}  // namespace db
