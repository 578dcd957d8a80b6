// expat over an XML packet, from its start or from where the quick scanner left it: every
// construct the scanner does not take, and every fault, is expat's to read and to name.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>

#include "packet/XmlEvents.h"
#include "packet/XmlResume.h"

namespace midas::packet {

class ExpatReader {
  public:
    explicit ExpatReader(XmlEvents& events);
    ~ExpatReader();
    ExpatReader(const ExpatReader&) = delete;
    ExpatReader& operator=(const ExpatReader&) = delete;

    // Before the first Feed: puts the parser where it would be after the bytes that led to
    // `at`, without a word of them to the events.
    void Resume(const XmlResume& at);
    // Throws EngineError(kBadPacket) with expat's message and place, or what an event threw.
    void Feed(const uint8_t* data, size_t size, bool last);

  private:
    struct State;
    std::unique_ptr<State> state_;
};

}  // namespace midas::packet
