/*
 * Chooses the reader from the first bytes of the packet and the writer from the requested form.
 * The checks in Read run from the most specific to the least, and input that matches neither form
 * ends in an error.
 */
#include "packet/Packet.h"

#include <cstring>

#include "packet/BinaryPacket.h"
#include "packet/XmlPacket.h"
#include "store/EngineError.h"

namespace midas::packet {

namespace {

bool LooksLikeXml(const uint8_t* p, size_t size) {
    size_t at = 0;
    if (size >= 3 && p[0] == 0xEF && p[1] == 0xBB && p[2] == 0xBF) at = 3;
    while (at < size && (p[at] == ' ' || p[at] == '\t' || p[at] == '\r' || p[at] == '\n')) ++at;
    return at < size && p[at] == '<';
}

}  // namespace

void Read(const void* data, size_t size, store::Collection& target, IProgress* progress) {
    const auto* p = static_cast<const uint8_t*>(data);
    if (p == nullptr || size == 0) Fail(kBadPacket, "the packet is empty");
    if (size >= 4 && std::memcmp(p, kSignature, 4) == 0)
        return ReadBinary(p, size, target, progress);
    if (LooksLikeXml(p, size)) return ReadXml(p, size, target);
    // One to three bytes that match the start of the signature, such as 96 19, are reported as a
    // cut-off binary packet rather than as an unknown form.
    if (size < 4 && std::memcmp(p, kSignature, size) == 0)
        Fail(kBadPacket, "the packet ends inside the signature");
    Fail(kBadPacket, "not a data packet: neither the binary form (96 19 E0 BD) nor XML");
}

void Write(const store::Collection& collection, PacketForm form, IByteSink& sink) {
    if (form == PacketForm::Binary) return WriteBinary(collection, sink);
    if (form == PacketForm::Xml) return WriteXml(collection, sink);
    Fail(kInvalidArgument, "unknown packet form");
}

}  // namespace midas::packet
