#include "packet/Base64.h"

#include <array>
#include <cstdint>

namespace midas::packet {

namespace {

constexpr char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

constexpr std::array<int8_t, 256> MakeDecodeTable() {
    std::array<int8_t, 256> t{};
    for (auto& v : t) v = -1;
    for (int i = 0; i < 64; ++i) t[static_cast<uint8_t>(kAlphabet[i])] = static_cast<int8_t>(i);
    return t;
}

constexpr std::array<int8_t, 256> kDecode = MakeDecodeTable();

bool IsSpace(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\r';
}

}  // namespace

std::string EncodeBase64(std::string_view bytes) {
    std::string out;
    out.reserve((bytes.size() + 2) / 3 * 4);
    size_t i = 0;
    const auto* p = reinterpret_cast<const uint8_t*>(bytes.data());
    for (; i + 3 <= bytes.size(); i += 3) {
        const uint32_t v = (p[i] << 16) | (p[i + 1] << 8) | p[i + 2];
        out += kAlphabet[v >> 18];
        out += kAlphabet[(v >> 12) & 63];
        out += kAlphabet[(v >> 6) & 63];
        out += kAlphabet[v & 63];
    }
    const size_t rest = bytes.size() - i;
    if (rest > 0) {
        const uint32_t v = (p[i] << 16) | (rest == 2 ? p[i + 1] << 8 : 0);
        out += kAlphabet[v >> 18];
        out += kAlphabet[(v >> 12) & 63];
        out += rest == 2 ? kAlphabet[(v >> 6) & 63] : '=';
        out += '=';
    }
    return out;
}

bool DecodeBase64(std::string_view text, std::string& out) {
    // Whole groups of four letters of the alphabet in one go; the first space, padding or other
    // byte hands over to the careful loop, which starts at a group's boundary.
    out.resize(text.size() / 4 * 3);
    const auto* t = reinterpret_cast<const uint8_t*>(text.data());
    auto* o = reinterpret_cast<uint8_t*>(out.data());
    size_t at = 0;
    for (; at + 4 <= text.size(); at += 4) {
        const int8_t a = kDecode[t[at]], b = kDecode[t[at + 1]], c = kDecode[t[at + 2]],
                     d = kDecode[t[at + 3]];
        if ((a | b | c | d) < 0) break;
        const uint32_t v =
            (uint32_t(a) << 18) | (uint32_t(b) << 12) | (uint32_t(c) << 6) | uint32_t(d);
        o[0] = static_cast<uint8_t>(v >> 16);
        o[1] = static_cast<uint8_t>(v >> 8);
        o[2] = static_cast<uint8_t>(v);
        o += 3;
    }
    out.resize(static_cast<size_t>(o - reinterpret_cast<uint8_t*>(out.data())));
    uint32_t group = 0;
    int filled = 0;
    int padding = 0;
    for (const char c : text.substr(at)) {
        if (IsSpace(c)) continue;
        if (c == '=') {
            if (filled < 2) return false;
            ++padding;
            ++filled;
        } else {
            const int8_t v = kDecode[static_cast<uint8_t>(c)];
            if (v < 0 || padding > 0) return false;
            group = (group << 6) | static_cast<uint32_t>(v);
            ++filled;
        }
        if (filled == 4) {
            group <<= 6 * padding;
            out += static_cast<char>(group >> 16);
            if (padding < 2) out += static_cast<char>((group >> 8) & 0xFF);
            if (padding < 1) out += static_cast<char>(group & 0xFF);
            group = 0;
            filled = 0;
            if (padding > 0) padding = -1;  // nothing may follow a padded group
        } else if (padding < 0) {
            return false;
        }
    }
    return filled == 0;
}

}  // namespace midas::packet
