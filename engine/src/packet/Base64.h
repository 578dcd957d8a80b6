// Base64 (standard alphabet, with padding) for blob values in the XML form.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace midas::packet {

std::string EncodeBase64(std::string_view bytes);

// Whitespace between groups is skipped; false for any other character outside the alphabet or
// bad padding.
bool DecodeBase64(std::string_view text, std::string& out);

// The same decoding over text that arrives in pieces (a parser's character data), appending to
// `out` as it goes, so that a huge value is never held as text and as bytes at once.
class Base64Decoder {
  public:
    void Feed(std::string_view text, std::string& out);
    // The same into `out`, which has room for MostBytes(text.size()); returns the bytes written.
    size_t Feed(std::string_view text, uint8_t* out);
    static size_t MostBytes(size_t letters) { return letters / 4 * 3 + 3; }
    // Whether everything fed was valid base64 that ended on a whole group.
    bool Finish() const { return !bad_ && filled_ == 0; }

  private:
    bool Careful(char c, uint8_t*& out);

    uint32_t group_ = 0;
    int filled_ = 0;
    int padding_ = 0;  // -1: a padded group ended, nothing may follow
    bool bad_ = false;
};

}  // namespace midas::packet
