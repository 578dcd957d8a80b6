// Base64 (standard alphabet, with padding) for blob values in the XML form.
#pragma once

#include <string>
#include <string_view>

namespace midas::packet {

std::string EncodeBase64(std::string_view bytes);

// Whitespace between groups is skipped; false for any other character outside the alphabet or
// bad padding.
bool DecodeBase64(std::string_view text, std::string& out);

}  // namespace midas::packet
