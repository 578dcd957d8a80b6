/*
 * Resolves the kernel's link to the running program, giving an empty path instead of throwing.
 */
#include "files/ExecutableFile.h"

#include <system_error>

namespace files {

std::filesystem::path ExecutableFile() {
    std::error_code error;
    auto exe = std::filesystem::read_symlink("/proc/self/exe", error);
    return error ? std::filesystem::path() : exe;
}

}  // namespace files
