// UTF-16 text, as the RTF reader gives it, to UTF-8 for files and the command line.
#pragma once

#include <string>
#include <string_view>

namespace text {

// An unpaired surrogate becomes U+FFFD.
std::string ToUtf8(std::u16string_view utf16);

}  // namespace text
