// Any bytes go straight to the XML packet reader, so that mutations are not spent on inputs that
// the binary reader turns away at the signature.
#include "PacketRoundTrip.h"
#include "packet/XmlPacket.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    packetfuzz::CheckRoundTrip(data, size, [](const uint8_t* d, size_t n, auto& target) {
        midas::packet::ReadXml(d, n, target);
    });
    return 0;
}
