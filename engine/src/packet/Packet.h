// Reading and writing a collection as a data packet in either form.
#pragma once

#include <cstddef>

#include "midas/dsintf.h"
#include "store/Collection.h"

namespace midas::packet {

// Tells the forms apart by content: the binary signature, or XML text (after an optional byte
// order mark and white space, a '<'). Throws EngineError(kBadPacket); `target` is then unchanged.
// `progress`, when given, hears how many records of the binary form have been read.
void Read(const void* data, size_t size, store::Collection& target, IProgress* progress = nullptr);

void Write(const store::Collection& collection, PacketForm form, IByteSink& sink);

}  // namespace midas::packet
