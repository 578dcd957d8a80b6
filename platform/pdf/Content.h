// A page's content stream as it is written: operators and their operands, numbers in the
// shortest form that keeps a hundredth of a unit.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace pdf {

class Content {
  public:
    // A number followed by a blank.
    Content& Number(double value);
    Content& Integer(int64_t value);
    // An operator, a name or any other token, followed by a line break or a blank.
    Content& Op(std::string_view op) {
        bytes_ += op;
        bytes_ += '\n';
        return *this;
    }
    Content& Token(std::string_view token) {
        bytes_ += token;
        bytes_ += ' ';
        return *this;
    }
    // A two-byte code as four hexadecimal digits, inside a hexadecimal string.
    void Hex16(uint16_t code);
    // The raw bytes of a string in its delimiters.
    void Raw(std::string_view bytes) { bytes_ += bytes; }

    // A colour as three numbers from 0 to 1, for `rg` or `RG`.
    Content& Rgb(int red, int green, int blue);
    Content& Rect(double x, double y, double width, double height) {
        return Number(x).Number(y).Number(width).Number(height);
    }

    const std::string& Bytes() const { return bytes_; }
    std::string Take() { return std::move(bytes_); }
    bool Empty() const { return bytes_.empty(); }
    void Append(std::string_view other) { bytes_ += other; }

  private:
    std::string bytes_;
};

}  // namespace pdf
