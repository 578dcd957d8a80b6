// Key paths of the registry substitute: splitting "A\\B\\C" into key names and turning one key
// name into the name of the folder that holds it.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace registry {

// The key names of a backslash-separated path; nullopt when the path is empty or has an empty
// key name (a leading, trailing or doubled backslash), which no key can have.
std::optional<std::vector<std::string>> SplitKeyPath(std::string_view keyPath);

// The folder name for a key name: '%' and '/' and NUL are written as %XX, and the names "." and
// ".." are escaped in full, so that every key name has a folder name of its own.
std::string FolderNameForKey(std::string_view keyName);

// Key names are compared as the registry does: without regard to the case of the letters A-Z.
bool SameKeyName(std::string_view a, std::string_view b);

}  // namespace registry
