// Czech words from which keys and descriptions are made.
#pragma once

#include <span>
#include <string_view>

namespace bench {

// UTF-8; every word is representable in Windows-1250 and has no blanks.
std::span<const std::string_view> czechWords();

}  // namespace bench
