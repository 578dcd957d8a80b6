// File names for exported entries: what every common file system and note program accepts.
#pragma once

#include <set>
#include <string>

namespace exchange {

// A file name (without extension) for `keyUtf8`, not yet in `taken` (compared without letter
// case, for file systems that ignore it); added to `taken`. Characters that file systems or
// Markdown links refuse become "_"; a name has at most 100 bytes.
std::string UniqueFileName(const std::string& keyUtf8, std::set<std::string>& taken);

}  // namespace exchange
