// The XML form of a data packet (UTF-8; layout in docs/data-packet.md).
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>

#include "midas/dsintf.h"
#include "store/Collection.h"

namespace midas::packet {

// Replaces `target` with the collection in the XML packet; EngineError(kBadPacket) and `target`
// unchanged when the text is not such a packet. `done(n)`, when given, hears that the first n
// bytes have been read and will not be looked at again.
void ReadXml(const uint8_t* data, size_t size, store::Collection& target,
             const std::function<void(size_t)>& done = {});

void WriteXml(const store::Collection& collection, IByteSink& sink);

}  // namespace midas::packet
