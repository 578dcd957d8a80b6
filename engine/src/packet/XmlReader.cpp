// Reading the XML form as a stream: the parser hands over elements and text as it meets them and
// the builder encodes each record as soon as it ends, so nothing of the document is kept but the
// record being read.
#include <algorithm>
#include <memory>

#include "packet/XmlBuilder.h"
#include "packet/XmlPacket.h"
#include "packet/XmlParser.h"

namespace midas::packet {

namespace {

// A document in memory is read in pieces as a load reads a file: where the parser's buffers end
// must not differ between the two.
constexpr size_t kPiece = size_t{4} << 20;

}  // namespace

struct XmlStream::State {
    explicit State(std::shared_ptr<const order::KeyCollator> collator)
        : builder(std::move(collator)), parser(builder) {}

    XmlBuilder builder;
    XmlParser parser;
};

XmlStream::XmlStream(std::shared_ptr<const order::KeyCollator> collator)
    : state_(std::make_unique<State>(std::move(collator))) {}

XmlStream::~XmlStream() = default;

void XmlStream::Feed(const uint8_t* data, size_t size) {
    if (size > 0) state_->parser.Feed(data, size);
}

void XmlStream::Finish(store::Collection& target) {
    state_->parser.Finish();
    state_->builder.Finish(target);
}

size_t XmlStart(const uint8_t* data, size_t size) {
    size_t at = 0;
    if (size >= 3 && data[0] == 0xEF && data[1] == 0xBB && data[2] == 0xBF) at = 3;
    while (at < size &&
           (data[at] == ' ' || data[at] == '\t' || data[at] == '\r' || data[at] == '\n'))
        ++at;
    return at;
}

void ReadXml(const uint8_t* data, size_t size, store::Collection& target) {
    size_t at = XmlStart(data, size);
    XmlStream stream(target.collator());
    while (at < size) {
        const size_t piece = std::min(kPiece, size - at);
        stream.Feed(data + at, piece);
        at += piece;
    }
    stream.Finish(target);
}

}  // namespace midas::packet
