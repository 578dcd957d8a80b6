// The byte layout of a stored default value (docs/registry.md): a reader that takes any bytes and
// a writer that produces exactly what the reader accepts.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <variant>

namespace registry {

inline constexpr char kValueMagic[4] = {'Z', 'B', 'R', 'V'};
inline constexpr std::size_t kValueHeaderSize = 12;

struct StoredValue {
    std::uint32_t type = 0;
    std::string data;
};

// Why the bytes are not a stored value; the registry reports every one of them as data that
// cannot be fetched.
enum class ValueFileError { TooShort, BadMagic, LengthMismatch };

std::variant<StoredValue, ValueFileError> ParseValueFile(std::string_view bytes);

std::string SerializeValueFile(std::uint32_t type, std::string_view data);

}  // namespace registry
