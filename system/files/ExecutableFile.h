// The running program's own file, as the kernel names it.
#pragma once

#include <filesystem>

namespace files {

// From /proc/self/exe, read anew on each call: it follows a rename of the program's folder, and
// it has a name for any path, also one that is not valid UTF-8. Empty when it cannot be read
// (a path longer than the system allows).
std::filesystem::path ExecutableFile();

}  // namespace files
