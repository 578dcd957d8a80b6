// Any bytes as a TSV import source: every line gives an entry or a problem, never a crash; the
// line numbers only grow.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <sstream>
#include <string>

#include "Tsv.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::istringstream in(std::string(reinterpret_cast<const char*>(data), size));
    exchange::TsvReader reader(in);
    exchange::Item item;
    std::size_t items = 0;
    while (reader.Next(item)) {
        reader.Prepare(item);
        if (++items > size) {
            std::fprintf(stderr, "tsv_fuzz: more entries than bytes\n");
            std::abort();
        }
        if (item.problem.empty() && !exchange::IsUtf8(item.key)) std::abort();
    }
    return 0;
}
