// The settings-file rules on the file's content, apart from any file: finding a key's value and
// setting one while leaving every other line as it is.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace profile {

// Text values are cut to this many characters.
inline constexpr std::size_t kMaxValueLength = 2047;

// The value of `key` in the first section named `section` that has it, blanks and enclosing
// quotes removed and cut to kMaxValueLength characters; nothing when there is none.
std::optional<std::string> FindValue(std::string_view content, std::string_view section,
                                     std::string_view key);

// `content` with `key` set to `value`: the key's line replaced (keeping the key's spelling), or a
// "key=value" line added after the section's last entry, or the section added at the end.
// New lines end like the file's first line (CR LF or LF).
std::string SetValue(std::string_view content, std::string_view section, std::string_view key,
                     std::string_view value);

// The integer rules of ReadInteger; nothing when the text does not parse.
std::optional<int> ParseInteger(std::string_view text);

}  // namespace profile
