// The XML form's parser as its bytes arrive: the quick scanner while the document stays within
// what it takes, expat from the first construct that does not (and for everything after it).
// The events and every fault are those of expat over the same bytes, whatever the pieces.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "packet/XmlEvents.h"
#include "packet/XmlExpat.h"
#include "packet/XmlScanner.h"

namespace midas::packet {

class XmlParser {
  public:
    // `quick` false: expat alone, from the first byte (what the quick path is measured against).
    explicit XmlParser(XmlEvents& events, bool quick = true);

    // Throws EngineError(kBadPacket) at the first fault it can see, or what an event threw.
    void Feed(const uint8_t* data, size_t size);
    void Finish();
    // Whether the quick scanner has read everything so far.
    bool Quick() const { return !expat_; }

  private:
    void HandOver(const char* rest, size_t size);

    XmlEvents& events_;
    XmlScanner scanner_;
    std::unique_ptr<ExpatReader> expat_;
    std::string cut_;  // a construct that the end of the last piece cut
};

}  // namespace midas::packet
