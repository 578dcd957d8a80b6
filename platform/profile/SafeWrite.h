// Replaces a file's content whole or not at all: the bytes go to a temporary file in the same
// folder, which is flushed and renamed over the target with the target's permissions and owner.
// Where the folder is not writable but the file is, the file is rewritten in place (its new size
// reserved first). A file without any write permission bit counts as read-only, also for a user
// who could override it.
#pragma once

#include <filesystem>
#include <string_view>

namespace profile {

// False when the content could not be written; the target is then as it was.
bool SafeWrite(const std::filesystem::path& target, std::string_view content);

}  // namespace profile
