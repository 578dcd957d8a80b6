// Crash trial: the editor starts on a collection under an address-space limit, so that its load
// may run out of memory, and is then closed, which saves. Whatever the limit, the collection
// that was on disk must survive: in the file, or kept beside it (".bak"). The dated backups are
// off here, so that the ".bak" rule alone is tried.
#pragma once

#include <filesystem>
#include <random>

namespace stress {

// Runs `trials` starts and closes over a copy of `collection` in a folder under `dir`; prints
// one line; false when a trial lost the collection or left a file that does not load.
bool CloseUnderMemoryLimit(const std::filesystem::path& dir,
                           const std::filesystem::path& collection, int trials,
                           std::mt19937_64& random);

}  // namespace stress
