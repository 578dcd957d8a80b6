// The journal of posted changes: its bytes. A header names the base (the collection file as it
// was loaded or last saved, or no file yet) and each record holds one StoreChange with its own
// checksum. Bytes in and out only; JournalFile puts them on disk.
//
//   header  "ZBJ1\r\n\x1a\n", u32 length, u32 CRC-32 of the payload, payload:
//           u8 file exists, u64 device, u64 inode, u64 size, i64 mtime (ns), u64 content hash,
//           i64 record count, text field names (joined by '\n'), text path
//   record  u32 length, u32 CRC-32 of the payload, payload:
//           u8 kind; Modify and Delete: i64 position, optional text old key;
//           Insert and Modify: i64 new position, u32 count, count optional texts
//   text    u32 length, bytes;  optional text: u8 0, or u8 1 and a text.  All little-endian.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "StoreChange.h"

namespace db::journal {

// What a journal is replayed onto. Two bases are the same when every member is.
struct Base {
    bool fileExists = false;
    uint64_t device = 0;
    uint64_t inode = 0;
    uint64_t size = 0;
    int64_t mtimeNs = 0;
    uint64_t contentHash = 0;
    // The collection as loaded: its record count and field names.
    int64_t records = 0;
    std::string fields;
    std::string path;

    bool operator==(const Base&) const = default;
};

std::string EncodeHeader(const Base& base);
std::string EncodeRecord(const StoreChange& change);

struct Contents {
    enum class Status {
        Ok,          // the header and every record read whole (a torn last record dropped)
        Unreadable,  // not a journal, a damaged header, or a damaged record before the end
    };
    Status status = Status::Unreadable;
    Base base;
    std::vector<StoreChange> changes;
    // Bytes up to the end of the last whole record: where the next record goes.
    uint64_t wholeLength = 0;
    // The last record was cut short, or is garbage that a power loss left before the zeros
    // written ahead: the command that wrote it had not returned, so it is dropped. (Zeros after
    // the last record are the room the journal grows into, not a torn record.)
    bool tornTail = false;
    std::string problem;  // for Unreadable: what was wrong, in English, for logs and tests
};

// Takes any bytes: never throws for their content, never reads past them.
Contents Read(std::string_view bytes);

uint32_t Crc32(std::string_view bytes);

}  // namespace db::journal
