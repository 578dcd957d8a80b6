// Unpacking gzip data (StarDict's .dict.dz is gzip with a random-access table in its header).
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace exchange {

// The unpacked bytes of every gzip member in `packed`, one after another. SourceError when the
// data is not gzip, is cut short, or unpacks to more than `limit` bytes.
std::string Gunzip(std::string_view packed, std::size_t limit);

}  // namespace exchange
