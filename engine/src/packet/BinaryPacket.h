// The binary form of a data packet (layout in docs/data-packet.md).
#pragma once

#include <cstddef>
#include <cstdint>

#include "midas/dsintf.h"
#include "store/Collection.h"

namespace midas::packet {

inline constexpr uint8_t kSignature[4] = {0x96, 0x19, 0xE0, 0xBD};

// What precedes the records: the fields, the number of records, and where the records begin.
struct BinaryHeader {
    store::Schema schema;
    uint32_t recordCount = 0;
    size_t recordsAt = 0;
};

// Reads and checks the header and field descriptors at the start of `data` (the signature
// included); throws EngineError(kBadPacket) as ReadBinary does.
BinaryHeader ReadBinaryHeader(const uint8_t* data, size_t size);

// Replaces `target` with the collection in the packet; throws EngineError(kBadPacket) and leaves
// `target` as it was when the bytes are not a packet this engine can read.
void ReadBinary(const uint8_t* data, size_t size, store::Collection& target,
                IProgress* progress = nullptr);

// Writes the collection; throws EngineError(kWriteFailed) when the sink refuses bytes.
void WriteBinary(const store::Collection& collection, IByteSink& sink);

}  // namespace midas::packet
