// The quick XML path against expat alone over the same bytes: the events each passes on, the
// fault each reports, and the collection each builds, for a reading in any pieces.
#pragma once

#include <algorithm>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "midas/StringSink.h"
#include "packet/Packet.h"
#include "packet/XmlBuilder.h"
#include "packet/XmlEvents.h"
#include "packet/XmlPacket.h"
#include "packet/XmlParser.h"
#include "store/Collection.h"
#include "store/EngineError.h"

namespace xmldiff {

// Every event as a line; the character data between two tags as one, however it was cut. The text
// just before a fault is left out: expat passes on a piece of it or not depending on where its
// buffer ends, and a listener hears of the fault before it hears of another tag.
class Recorder final : public midas::packet::XmlEvents {
  public:
    void Start(const char* name, const char* const* attributes) override {
        Flush();
        log += "<" + std::string(name);
        for (const char* const* a = attributes; *a; a += 2)
            log += " " + std::string(a[0]) + "=[" + a[1] + "]";
        log += "\n";
    }
    void End() override {
        Flush();
        log += "/\n";
    }
    void Text(const char* text, size_t length) override { text_.append(text, length); }
    std::string Done(bool fault) {
        if (fault) text_.clear();
        Flush();
        return log;
    }

  private:
    void Flush() {
        if (text_.empty()) return;
        log += "text " + std::to_string(text_.size()) + ":" + text_ + "\n";
        text_.clear();
    }
    std::string log;
    std::string text_;
};

struct Reading {
    std::string result;  // the events or the collection's binary packet
    std::string error;   // the fault's message, if any
    bool quick = false;  // the quick scanner read it all
};

// Feeds the document (from its first '<', as a load does) to `parser` in pieces of `piece`
// bytes (0: whole).
inline void FeedAll(midas::packet::XmlParser& parser, std::string_view bytes, size_t piece) {
    const auto* data = reinterpret_cast<const uint8_t*>(bytes.data());
    size_t at = midas::packet::XmlStart(data, bytes.size());
    while (at < bytes.size()) {
        const size_t n = piece ? std::min(piece, bytes.size() - at) : bytes.size() - at;
        parser.Feed(data + at, n);
        at += n;
    }
    parser.Finish();
}

inline Reading Events(std::string_view bytes, size_t piece, bool quick) {
    Reading out;
    Recorder recorder;
    midas::packet::XmlParser parser(recorder, quick);
    try {
        FeedAll(parser, bytes, piece);
    } catch (const midas::EngineError& e) {
        out.error = e.what();
    }
    out.result = recorder.Done(!out.error.empty());
    out.quick = parser.Quick();
    return out;
}

inline Reading Collection(std::string_view bytes, size_t piece, bool quick) {
    static const auto collator = std::make_shared<const midas::order::KeyCollator>();
    Reading out;
    try {
        midas::packet::XmlBuilder builder(collator);
        midas::packet::XmlParser parser(builder, quick);
        FeedAll(parser, bytes, piece);
        midas::store::Collection target(collator);
        builder.Finish(target);
        midas::StringSink sink;
        midas::packet::Write(target, midas::PacketForm::Binary, sink);
        out.result = sink.bytes;
        out.quick = parser.Quick();
    } catch (const midas::EngineError& e) {
        out.error = e.what();
    }
    return out;
}

inline bool Same(const Reading& a, const Reading& b) {
    return a.result == b.result && a.error == b.error;
}

}  // namespace xmldiff
