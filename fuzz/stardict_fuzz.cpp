// Any bytes as a StarDict dictionary: the .ifo, .idx and .dict (or packed .dict.dz) parts are
// cut from the input at bytes 0x01. Bad offsets and damaged data are SourceErrors, never a read
// outside the data.
#include <cstdint>
#include <string>
#include <vector>

#include "Gzip.h"
#include "StarDict.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string bytes(reinterpret_cast<const char*>(data), size);
    std::vector<std::string> parts(1);
    for (const char c : bytes) {
        if (c == '\x01' && parts.size() < 3)
            parts.emplace_back();
        else
            parts.back() += c;
    }
    parts.resize(3);
    // Even first bytes get a valid header, so the fuzzer spends its time on the index and data.
    std::string ifo = parts[0];
    if (size > 0 && data[0] % 2 == 0) ifo = "StarDict's dict ifo file\n" + ifo;
    try {
        std::string dict = parts[2];
        if (dict.size() >= 2 && dict[0] == '\x1f' && dict[1] == '\x8b')
            dict = exchange::Gunzip(dict, 1 << 20);
        exchange::StarDictReader reader(ifo, parts[1], dict);
        exchange::Item item;
        while (reader.Next(item)) {
        }
    } catch (const exchange::SourceError&) {
    }
    return 0;
}
