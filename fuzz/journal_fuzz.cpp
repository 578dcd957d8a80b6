// Any bytes as a journal of posted changes: reading never fails, and what it would replay is
// exactly what was written: the whole records it accepts encode back to the very bytes they came
// from, so damage can only drop a torn last record or make the journal unreadable.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

#include "db/Journal.h"

namespace {

[[noreturn]] void Crash(const char* what) {
    std::fprintf(stderr, "journal_fuzz: %s\n", what);
    std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    namespace journal = db::journal;
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    const journal::Contents c = journal::Read(bytes);
    if (c.status != journal::Contents::Status::Ok) {
        if (!c.changes.empty()) Crash("an unreadable journal offers changes");
        return 0;
    }
    if (c.wholeLength > size) Crash("whole length past the end");
    const std::string_view rest = bytes.substr(c.wholeLength);
    const bool zeros = rest.find_first_not_of('\0') == std::string_view::npos;
    if (c.tornTail == zeros) Crash("torn tail and what follows the records disagree");
    std::string again = journal::EncodeHeader(c.base);
    for (const auto& change : c.changes) again += journal::EncodeRecord(change);
    if (again != bytes.substr(0, c.wholeLength)) Crash("accepted records are not the bytes read");
    // Cut at its end of whole records, the journal reads the same and is no longer torn.
    const journal::Contents cut = journal::Read(again);
    if (cut.status != journal::Contents::Status::Ok || cut.tornTail || cut.changes != c.changes ||
        !(cut.base == c.base))
        Crash("the whole records do not read back");
    return 0;
}
