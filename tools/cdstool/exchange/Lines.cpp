/*
 * Reads a stream in blocks and cuts lines out of them, and checks bytes for valid UTF-8. Fill
 * replaces the block only once it is used up, so Get and ReadLine share one position and may be
 * mixed. A line that crosses blocks is joined in the caller's string.
 */
#include "Lines.h"

#include <cstring>

#include "Item.h"

namespace exchange {

bool ByteInput::Fill() {
    // A short last read sets the stream's eof but still delivers its bytes; the call after it
    // reports the end.
    if (in_.eof()) return false;
    in_.read(buffer_.data(), std::streamsize(buffer_.size()));
    if (in_.bad()) throw SourceError("the source cannot be read");
    pos_ = 0;
    end_ = std::size_t(in_.gcount());
    return end_ > 0;
}

bool ByteInput::ReadLine(std::string& line, bool& tooLong) {
    line.clear();
    tooLong = false;
    // Set by any byte read, line end included, so an empty line differs from the end of input.
    bool any = false;
    for (;;) {
        if (pos_ == end_ && !Fill()) break;
        any = true;
        const char* start = buffer_.data() + pos_;
        const void* nl = std::memchr(start, '\n', end_ - pos_);
        const std::size_t take =
            nl ? std::size_t(static_cast<const char*>(nl) - start) : end_ - pos_;
        if (!tooLong && line.size() + take <= kMaxLineBytes) {
            line.append(start, take);
        } else if (!tooLong) {
            // The memory is released at once, but the loop reads on to the line end, so the next
            // call starts at a fresh line.
            tooLong = true;
            line.clear();
            line.shrink_to_fit();
        }
        pos_ += take;
        if (nl) {
            ++pos_;
            break;
        }
    }
    if (!line.empty() && line.back() == '\r') line.pop_back();
    return any;
}

bool IsUtf8(std::string_view bytes) {
    const auto* p = reinterpret_cast<const unsigned char*>(bytes.data());
    const auto* end = p + bytes.size();
    while (p < end) {
        const unsigned char c = *p;
        if (c < 0x80) {
            ++p;
            continue;
        }
        int extra;
        char32_t min, value;
        if ((c & 0xE0) == 0xC0) {
            extra = 1, min = 0x80, value = c & 0x1F;
        } else if ((c & 0xF0) == 0xE0) {
            extra = 2, min = 0x800, value = c & 0x0F;
        } else if ((c & 0xF8) == 0xF0) {
            extra = 3, min = 0x10000, value = c & 0x07;
        } else {
            return false;
        }
        if (end - p <= extra) return false;
        for (int i = 1; i <= extra; ++i) {
            if ((p[i] & 0xC0) != 0x80) return false;
            value = (value << 6) | (p[i] & 0x3F);
        }
        // The minimum rejects overlong forms: C0 80 decodes to 0, below the 0x80 that two bytes
        // must reach.
        if (value < min || value > 0x10FFFF || (value >= 0xD800 && value <= 0xDFFF)) return false;
        p += extra + 1;
    }
    return true;
}

}  // namespace exchange
