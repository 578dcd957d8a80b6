// The contract between the record store and the data engine library (MIDAS.DLL).
//
// The library exports two C functions (see the end of this file) and nothing else. Objects are
// reference counted; every method reports a Result and never lets a C++ exception escape. When a
// call fails, LastError() of the same object returns a message for the user (ASCII) that stays
// valid until the next call on that object.
//
// Texts inside records (keys, RTF) are Windows-1250 bytes; the engine never converts them.
#pragma once

#include <cstddef>
#include <cstdint>

namespace midas {

struct Guid {
    uint32_t data1;
    uint16_t data2;
    uint16_t data3;
    uint8_t data4[8];
};

constexpr bool operator==(const Guid& a, const Guid& b) {
    if (a.data1 != b.data1 || a.data2 != b.data2 || a.data3 != b.data3) return false;
    for (int i = 0; i < 8; ++i)
        if (a.data4[i] != b.data4[i]) return false;
    return true;
}

// Class and interface identifiers of the engine.
inline constexpr Guid kClsidDSBase{
    0x9E8D2FA1, 0x591C, 0x11D0, {0xBF, 0x52, 0x00, 0x20, 0xAF, 0x32, 0xBD, 0x64}};
inline constexpr Guid kIidDSBase{
    0x9E8D2FA2, 0x591C, 0x11D0, {0xBF, 0x52, 0x00, 0x20, 0xAF, 0x32, 0xBD, 0x64}};
inline constexpr Guid kClsidDSCursor{
    0x9E8D2FA3, 0x591C, 0x11D0, {0xBF, 0x52, 0x00, 0x20, 0xAF, 0x32, 0xBD, 0x64}};
inline constexpr Guid kIidDSCursor{
    0x9E8D2FA4, 0x591C, 0x11D0, {0xBF, 0x52, 0x00, 0x20, 0xAF, 0x32, 0xBD, 0x64}};
inline constexpr Guid kIidUnknown{
    0x00000000, 0x0000, 0x0000, {0xC0, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x46}};
inline constexpr Guid kIidClassFactory{
    0x00000001, 0x0000, 0x0000, {0xC0, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x46}};
// Ours: the optional progress of a collection's load (IDSLoadProgress).
inline constexpr Guid kIidDSLoadProgress{
    0x5A3B6C1E, 0x2F47, 0x4D8A, {0x9B, 0x61, 0x3E, 0x0C, 0x7D, 0x12, 0xA4, 0x58}};
// Ours: loading a packet that arrives in pieces (IDSLoadStream).
inline constexpr Guid kIidDSLoadStream{
    0x2C81E4A7, 0x6D3B, 0x4F19, {0xA2, 0x5E, 0x91, 0x47, 0x0B, 0xD8, 0x36, 0xC5}};

using Result = int32_t;
enum : Result {
    kOk = 0,
    kNoInterface = 1,        // QueryInterface / CreateInstance: interface not offered
    kClassNotAvailable = 2,  // DllGetClassObject: unknown class
    kInvalidArgument = 3,    // null pointer, field number out of range, bad definition
    kOutOfRange = 4,         // position past the records
    kNoRecord = 5,           // no current record
    kKeyViolation = 6,       // insert or modify would give two records the same key
    kBadPacket = 7,          // bytes that are not a packet this engine can read
    kNoFields = 8,           // a collection needs at least one field
    kWriteFailed = 9,        // the sink refused bytes
    kOutOfMemory = 10,
    kNotFound = 11,        // a search found nothing (not an error for the caller)
    kNoKeyField = 12,      // the collection lacks the field named as key
    kRegisterFailed = 13,  // DllRegisterServer: the registration record could not be written
};

// Field kinds that the store knows; anything else read from a packet is Other and its values are
// kept as bytes.
enum class FieldKind : uint16_t {
    String = 1,         // fixed width text; `size` is the width in characters
    FormattedMemo = 2,  // text blob, subtype "Formatted"
    Graphic = 3,        // binary blob, subtype "Graphics"
    Memo = 4,           // text blob without the Formatted subtype
    Blob = 5,           // binary blob with another or no subtype
    Other = 6,          // a type code the engine does not interpret
};

struct FieldDesc {
    char name[256];  // NUL-terminated, Windows-1250, 1..255 bytes
    FieldKind kind;
    uint32_t size;  // width in characters for String, 0 otherwise
};

// A value in a record: `isNull` or `size` bytes at `data`. Pointers handed out by the engine stay
// valid until the collection next changes (insert, modify, delete, load, empty) or is released.
struct FieldValue {
    const uint8_t* data;
    uint32_t size;
    bool isNull;
};

enum class PacketForm : int32_t { Binary = 0, Xml = 1 };

// Byte destination for writing a packet; implemented by the caller (a file, a buffer).
class IByteSink {
  public:
    // Returns false when the bytes could not be taken; the engine stops and reports kWriteFailed.
    virtual bool Write(const void* data, size_t size) = 0;

  protected:
    ~IByteSink() = default;
};

// Told how far a long load has come; implemented by the caller and called on its thread from
// inside the engine's call. It may read other collections but must not change the one loading.
class IProgress {
  public:
    virtual void Step(uint64_t done, uint64_t total) = 0;

  protected:
    ~IProgress() = default;
};

class IUnknown {
  public:
    virtual Result QueryInterface(const Guid& iid, void** out) = 0;
    virtual uint32_t AddRef() = 0;
    virtual uint32_t Release() = 0;

  protected:
    ~IUnknown() = default;
};

class IClassFactory : public IUnknown {
  public:
    // `outer` must be null (no aggregation).
    virtual Result CreateInstance(IUnknown* outer, const Guid& iid, void** out) = 0;
    virtual Result LockServer(bool lock) = 0;

  protected:
    ~IClassFactory() = default;
};

// The collection: field definitions and all records, held in key order.
class IDSBase : public IUnknown {
  public:
    // Replaces everything with an empty collection of these fields. kNoFields for count 0.
    virtual Result CreateEmpty(const FieldDesc* fields, uint32_t count) = 0;

    // Replaces everything with the collection in a packet of either form (told apart by content).
    // The bytes are copied; on failure the collection is left as it was and LastError() says why.
    // Records are put into key order if the packet's are not; keys are not checked for equality.
    virtual Result LoadPacket(const void* data, size_t size) = 0;

    // Writes the whole collection as one packet.
    virtual Result WritePacket(PacketForm form, IByteSink* sink) = 0;

    virtual uint32_t FieldCount() = 0;
    virtual Result GetFieldDesc(uint32_t field, FieldDesc* out) = 0;

    // The field whose value orders the records (by name, case-insensitively); kNoKeyField when the
    // collection lacks it. Set after CreateEmpty or LoadPacket.
    virtual Result SetKeyField(const char* name) = 0;

    virtual uint64_t RecordCount() = 0;

    // Removes every record; fields stay.
    virtual Result EmptyRecords() = 0;

    virtual const char* LastError() = 0;

  protected:
    ~IDSBase() = default;
};

// Reached from a collection through QueryInterface(kIidDSLoadProgress). An engine that lacks it
// answers kNoInterface, and its loads simply report nothing: the interface of IDSBase itself
// never changes, so a program and an engine built at different times still agree on it.
class IDSLoadProgress : public IUnknown {
  public:
    // Receives the progress of later LoadPacket calls (records read of all); null: none. The
    // object must stay alive while it is set.
    virtual void SetProgress(IProgress* progress) = 0;

  protected:
    ~IDSLoadProgress() = default;
};

// Reached from a collection through QueryInterface(kIidDSLoadStream); an engine that lacks it
// answers kNoInterface and the caller hands the whole packet to LoadPacket instead. The caller
// writes the packet's bytes straight into memory that the engine lends, so a large file is read
// into the place where its records will live, without a copy of it beside them:
//
//   BeginLoad(expected size); then, until the end of the input:
//     LoadRoom(&data, &size); write up to size bytes at data; LoadCommit(bytes written);
//   EndLoad() (or CancelLoad()).
//
// EndLoad accepts and refuses exactly the packets that LoadPacket does, with the same results and
// messages, and like it leaves the collection as it was on failure. Until EndLoad the collection
// is unchanged and may be used; a new BeginLoad drops a load that was not ended.
class IDSLoadStream : public IUnknown {
  public:
    // `expectedSize`: the packet's size as far as known (0: unknown); more or fewer bytes may come.
    virtual Result BeginLoad(uint64_t expectedSize) = 0;
    // Memory for the next bytes, valid until the next call on this interface; `*size` > 0.
    virtual Result LoadRoom(void** data, size_t* size) = 0;
    // `size` bytes (at most the room's size) were written at the start of the room.
    virtual Result LoadCommit(size_t size) = 0;
    virtual Result EndLoad() = 0;
    virtual void CancelLoad() = 0;

  protected:
    ~IDSLoadStream() = default;
};

// A position in a collection, 0-based in key order. Many cursors may look at one base; changes
// through one are seen by all, and a cursor's position then refers to the changed order.
class IDSCursor : public IUnknown {
  public:
    virtual Result Attach(IDSBase* base) = 0;  // takes a reference to base

    virtual uint64_t RecordCount() = 0;

    // Value of `field` in the record at `position`.
    virtual Result GetValue(uint64_t position, uint32_t field, FieldValue* out) = 0;

    // Inserts a record (one value per field, `count` == FieldCount()) at its place in key order
    // and returns that place. With `uniqueKey`, kKeyViolation when another record has exactly the
    // same key bytes; nothing is written then. Keys longer than the key field's width are cut.
    virtual Result InsertRecord(const FieldValue* values, uint32_t count, bool uniqueKey,
                                uint64_t* newPosition) = 0;

    // Replaces the record at `position` and returns its new place in key order. With `uniqueKey`,
    // kKeyViolation when a record other than this one has exactly the same key bytes; a record
    // that keeps its own key (after the cut) never violates and keeps its place.
    virtual Result ModifyRecord(uint64_t position, const FieldValue* values, uint32_t count,
                                bool uniqueKey, uint64_t* newPosition) = 0;

    virtual Result DeleteRecord(uint64_t position) = 0;

    // First record in key order whose key begins with `text` (literal bytes, letter case
    // ignored). kNotFound when none; an empty text finds nothing.
    virtual Result LocatePrefix(const char* text, size_t size, uint64_t* position) = 0;

    // First record in key order whose key equals `text` exactly. kNotFound when none.
    virtual Result LocateExact(const char* text, size_t size, uint64_t* position) = 0;

    virtual const char* LastError() = 0;

  protected:
    ~IDSCursor() = default;
};

}  // namespace midas

extern "C" {
// Standard in-process server entries. DllRegisterServer writes the engine registration record
// (all five keys) naming the library's own file.
using DllGetClassObjectFn = midas::Result (*)(const midas::Guid* clsid, const midas::Guid* iid,
                                              void** out);
using DllRegisterServerFn = midas::Result (*)();
}
