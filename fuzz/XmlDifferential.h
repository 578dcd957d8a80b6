// The quick XML path against expat alone over the same bytes: the events each passes on, the
// fault each reports, and the collection each builds, for a reading in any pieces.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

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
        log.append("<").append(name);
        for (const char* const* a = attributes; *a; a += 2)
            log.append(" ").append(a[0]).append("=[").append(a[1]).append("]");
        log.append("\n");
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
        log.append("text ").append(std::to_string(text_.size())).append(":");
        log.append(text_).append("\n");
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

// Where a document of `size` bytes is cut into pieces of `piece` bytes (none: read whole).
inline std::vector<size_t> Pieces(size_t size, size_t piece) {
    std::vector<size_t> cuts;
    for (size_t at = piece; piece > 0 && at < size; at += piece) cuts.push_back(at);
    return cuts;
}

// Feeds the document (from its first '<', as a load does) to `parser`, cut at the offsets `cuts`
// (ascending). Expat's outcome may depend on where its buffers end, so both paths are always
// given the same pieces.
inline void FeedAll(midas::packet::XmlParser& parser, std::string_view bytes,
                    const std::vector<size_t>& cuts) {
    const auto* data = reinterpret_cast<const uint8_t*>(bytes.data());
    size_t at = midas::packet::XmlStart(data, bytes.size());
    for (const size_t cut : cuts) {
        if (cut <= at || cut >= bytes.size()) continue;
        parser.Feed(data + at, cut - at);
        at = cut;
    }
    if (at < bytes.size()) parser.Feed(data + at, bytes.size() - at);
    parser.Finish();
}

inline Reading Events(std::string_view bytes, const std::vector<size_t>& cuts, bool quick) {
    Reading out;
    Recorder recorder;
    midas::packet::XmlParser parser(recorder, quick);
    try {
        FeedAll(parser, bytes, cuts);
    } catch (const midas::EngineError& e) {
        out.error = e.what();
    }
    out.result = recorder.Done(!out.error.empty());
    out.quick = parser.Quick();
    return out;
}

inline Reading Collection(std::string_view bytes, const std::vector<size_t>& cuts, bool quick) {
    static const auto collator = std::make_shared<const midas::order::KeyCollator>();
    Reading out;
    try {
        midas::packet::XmlBuilder builder(collator);
        midas::packet::XmlParser parser(builder, quick);
        FeedAll(parser, bytes, cuts);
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
