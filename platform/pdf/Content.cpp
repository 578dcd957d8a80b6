#include "pdf/Content.h"

#include <charconv>
#include <cmath>

namespace pdf {

Content& Content::Number(double value) {
    // Hundredths: a dot at 600 dots an inch is 0.12 points, so this is far below what shows.
    // Beyond any page, and within what every reader takes.
    constexpr double kFarthest = 1e12;
    if (!std::isfinite(value)) value = 0;
    if (std::abs(value) >= kFarthest)
        return Integer(static_cast<int64_t>(value < 0 ? -kFarthest : kFarthest));
    const double rounded = std::round(value * 100.0);
    auto hundredths = static_cast<int64_t>(rounded);
    if (hundredths < 0) {
        bytes_ += '-';
        hundredths = -hundredths;
    }
    char digits[24];
    auto end = std::to_chars(digits, digits + sizeof digits, hundredths / 100).ptr;
    if (const int64_t fraction = hundredths % 100; fraction != 0) {
        *end++ = '.';
        *end++ = static_cast<char>('0' + fraction / 10);
        if (fraction % 10 != 0) *end++ = static_cast<char>('0' + fraction % 10);
    }
    bytes_.append(digits, end);
    bytes_ += ' ';
    return *this;
}

Content& Content::Integer(int64_t value) {
    char digits[24];
    const auto end = std::to_chars(digits, digits + sizeof digits, value).ptr;
    bytes_.append(digits, end);
    bytes_ += ' ';
    return *this;
}

void Content::Hex16(uint16_t code) {
    static constexpr char kHex[] = "0123456789ABCDEF";
    const char digits[4] = {kHex[code >> 12], kHex[(code >> 8) & 15], kHex[(code >> 4) & 15],
                            kHex[code & 15]};
    bytes_.append(digits, 4);
}

Content& Content::Rgb(int red, int green, int blue) {
    for (const int part : {red, green, blue}) {
        if (part <= 0 || part >= 255) {
            Token(part <= 0 ? "0" : "1");
            continue;
        }
        // Three decimals keep each of the 256 levels apart.
        const int thousandths = (part * 1000 + 127) / 255;
        char text[6] = {'0', '.', static_cast<char>('0' + thousandths / 100),
                        static_cast<char>('0' + thousandths / 10 % 10),
                        static_cast<char>('0' + thousandths % 10)};
        size_t length = 5;
        while (text[length - 1] == '0') --length;
        Token(std::string_view(text, length));
    }
    return *this;
}

}  // namespace pdf
