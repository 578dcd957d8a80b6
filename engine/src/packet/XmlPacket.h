// The XML form of a data packet (UTF-8; layout in docs/data-packet.md).
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>

#include "midas/dsintf.h"
#include "store/Collection.h"

namespace midas::packet {

// Replaces `target` with the collection in the XML packet; EngineError(kBadPacket) and `target`
// unchanged when the text is not such a packet.
void ReadXml(const uint8_t* data, size_t size, store::Collection& target);

// The XML form read as its bytes arrive, in pieces of any size, from the first '<' on (see
// XmlStart). Feed throws EngineError(kBadPacket) at the first fault it can see; Finish, at the
// end of the bytes, any that remains, or replaces `target` with the collection. The outcome and
// its message are those of ReadXml over the same bytes, whatever the pieces.
class XmlStream {
  public:
    explicit XmlStream(std::shared_ptr<const order::KeyCollator> collator);
    ~XmlStream();
    XmlStream(const XmlStream&) = delete;
    XmlStream& operator=(const XmlStream&) = delete;

    void Feed(const uint8_t* data, size_t size);
    void Finish(store::Collection& target);

  private:
    struct State;
    std::unique_ptr<State> state_;
};

// Where the document begins: after a byte order mark and white space.
size_t XmlStart(const uint8_t* data, size_t size);

void WriteXml(const store::Collection& collection, IByteSink& sink);

}  // namespace midas::packet
