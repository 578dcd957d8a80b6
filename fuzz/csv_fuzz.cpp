// Any bytes as a CSV import source; and what the writer writes reads back as it was.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <sstream>
#include <string>

#include "Csv.h"

namespace {

[[noreturn]] void Crash(const char* what) {
    std::fprintf(stderr, "csv_fuzz: %s\n", what);
    std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string bytes(reinterpret_cast<const char*>(data), size);
    std::istringstream in(bytes);
    exchange::CsvReader reader(in);
    exchange::Item item;
    std::size_t items = 0;
    while (reader.Next(item))
        if (++items > size) Crash("more entries than bytes");
    // The input's halves as a key and a text through the writer and back. A header row first, so
    // that a key "key" is not taken for one.
    const std::string key = bytes.substr(0, size / 2), text = bytes.substr(size / 2);
    if (key.empty() || key.find('\r') != std::string::npos || text.find('\r') != std::string::npos)
        return 0;
    std::ostringstream out;
    out << "key,description\r\n";
    exchange::WriteCsvRow(out, key, text, "");
    std::istringstream back(out.str());
    exchange::CsvReader again(back);
    if (!again.Next(item)) Crash("the written row is gone");
    if (!item.problem.empty() && item.problem != "the record is not UTF-8") Crash("problem");
    if (item.problem.empty() && (item.key != key || item.text != text)) Crash("round trip");
    return 0;
}
