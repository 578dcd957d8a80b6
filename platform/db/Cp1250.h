// The one Windows-1250 <-> Unicode converter of the project. Stored data (keys, RTF bytes) is
// Windows-1250; the programs and the command line work in UTF-8. The five bytes that the code page
// leaves undefined (0x81, 0x83, 0x88, 0x90, 0x98) map to U+0081, U+0083, ... and back, so every
// byte string survives a round trip.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace db::cp1250 {

// The Unicode character of one byte; every byte has one.
char32_t ToUnicode(unsigned char byte);

// The byte that holds `c`, or nothing when the code page cannot hold it.
std::optional<unsigned char> FromUnicode(char32_t c);

// Windows-1250 bytes to UTF-8; never fails.
std::string ToUtf8(std::string_view bytes);

// UTF-8 to Windows-1250 bytes; nothing when the text is not valid UTF-8 or holds a character
// that the code page cannot hold.
std::optional<std::string> FromUtf8(std::string_view utf8);

// Whether FromUtf8 would succeed.
bool CanEncode(std::string_view utf8);

}  // namespace db::cp1250
