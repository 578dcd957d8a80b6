// Any bytes to the quick XML path and to expat alone: the events, the fault and the collection
// must be the same, read whole and in pieces whose size the input chooses (the same pieces for
// both).
#include <cstdio>
#include <cstdlib>

#include "XmlDifferential.h"

namespace {

void Check(const xmldiff::Reading& quick, const xmldiff::Reading& expat, const char* what) {
    if (xmldiff::Same(quick, expat)) return;
    std::fprintf(stderr, "fuzz_xml_quick: the %s differ\nquick: %s\n%s\nexpat: %s\n%s\n", what,
                 quick.error.c_str(), quick.result.c_str(), expat.error.c_str(),
                 expat.result.c_str());
    std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    const std::vector<size_t> whole;
    const std::vector<size_t> pieces =
        xmldiff::Pieces(size, size > 0 ? 1 + data[size - 1] % 61 : 1);
    Check(xmldiff::Events(bytes, whole, true), xmldiff::Events(bytes, whole, false), "events");
    Check(xmldiff::Events(bytes, pieces, true), xmldiff::Events(bytes, pieces, false),
          "events in pieces");
    Check(xmldiff::Collection(bytes, pieces, true), xmldiff::Collection(bytes, pieces, false),
          "collections");
    return 0;
}
