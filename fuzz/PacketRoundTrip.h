// What loads must write in both forms, and each form must load again into an equal collection;
// a packet that does not load fails with kBadPacket and nothing else.
#pragma once

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>

#include "midas/StringSink.h"
#include "packet/Packet.h"
#include "store/Collection.h"
#include "store/EngineError.h"

namespace packetfuzz {

using midas::StringSink;

inline std::string Write(const midas::store::Collection& c, midas::PacketForm form) {
    StringSink sink;
    midas::packet::Write(c, form, sink);
    return sink.bytes;
}

// Aborting ends the process at once, so the fuzzer records the current input as a failure.
[[noreturn]] inline void Crash(const char* what, const char* detail) {
    std::fprintf(stderr, "fuzz_packet: %s: %s\n", what, detail);
    std::abort();
}

// Equality is judged by bytes: the binary form of the first load is the reference, and each
// reloaded collection is written as binary and compared with it. Exceptions other than EngineError
// are not caught and so also end the run.
template <typename ReadPacket>
inline void CheckRoundTrip(const uint8_t* data, size_t size, ReadPacket read) {
    // Built on the first call and shared by the collections of later inputs.
    static const auto collator = std::make_shared<const midas::order::KeyCollator>();
    midas::store::Collection loaded(collator);
    try {
        read(data, size, loaded);
    } catch (const midas::EngineError& e) {
        if (e.code() != midas::kBadPacket) Crash("a bad packet gave another code", e.what());
        // A refused packet is a normal outcome and ends the check for this input.
        return;
    }
    const std::string binary = Write(loaded, midas::PacketForm::Binary);
    for (const midas::PacketForm form : {midas::PacketForm::Binary, midas::PacketForm::Xml}) {
        const std::string written =
            form == midas::PacketForm::Binary ? binary : Write(loaded, form);
        midas::store::Collection again(collator);
        try {
            midas::packet::Read(written.data(), written.size(), again);
        } catch (const midas::EngineError& e) {
            Crash("a written packet does not load", e.what());
        }
        // The XML copy is compared in binary form too, so a value lost or altered on the way
        // through XML shows up here.
        if (Write(again, midas::PacketForm::Binary) != binary)
            Crash("a packet read back differs",
                  form == midas::PacketForm::Binary ? "binary" : "xml");
    }
}

}  // namespace packetfuzz
