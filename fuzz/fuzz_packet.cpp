// Any bytes go to the packet reader, binary or XML as their first bytes say.
#include "PacketRoundTrip.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    packetfuzz::CheckRoundTrip(data, size, [](const uint8_t* d, size_t n, auto& target) {
        midas::packet::Read(d, n, target);
    });
    return 0;
}
