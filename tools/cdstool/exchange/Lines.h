// A buffered reader of bytes from a stream, for the line-based readers: it never holds more than
// one line (or one quoted field) beside its buffer.
#pragma once

#include <cstddef>
#include <istream>
#include <string>
#include <string_view>
#include <vector>

namespace exchange {

// Lines and fields longer than this are refused: no description needs it, and a file without
// line ends must not be read whole into memory.
inline constexpr std::size_t kMaxLineBytes = std::size_t(64) << 20;

class ByteInput {
  public:
    explicit ByteInput(std::istream& in) : in_(in), buffer_(std::size_t(1) << 16) {}
    // The next byte, or -1 at the end. Throws SourceError when the stream fails.
    int Get() {
        if (pos_ == end_ && !Fill()) return -1;
        return static_cast<unsigned char>(buffer_[pos_++]);
    }
    // The rest of the line without its "\n" (and a "\r" before it). False at the end of input.
    // A line longer than kMaxLineBytes is skipped to its end and `tooLong` set.
    bool ReadLine(std::string& line, bool& tooLong);

  private:
    bool Fill();
    std::istream& in_;
    std::vector<char> buffer_;
    std::size_t pos_ = 0;
    std::size_t end_ = 0;
};

// Whether the bytes are well-formed UTF-8 (no overlong forms, no surrogates).
bool IsUtf8(std::string_view bytes);

}  // namespace exchange
