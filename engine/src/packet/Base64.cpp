/*
 * Converts bytes to padded Base64 and back, with decoding that can resume across pieces of text.
 * DecodeBase64 runs a single Base64Decoder from start to finish, while other callers may call Feed
 * repeatedly and then Finish once. Feed decodes whole groups through lookup tables and passes
 * everything irregular to Careful, which keeps a partial group in the decoder until later letters
 * complete it.
 */
#include "packet/Base64.h"

#include <array>
#include <cstdint>

namespace midas::packet {

namespace {

constexpr char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

// The padding sign gets -1 like any byte outside the alphabet, so Careful has to handle it before
// the lookup.
constexpr std::array<int8_t, 256> MakeDecodeTable() {
    std::array<int8_t, 256> t{};
    for (auto& v : t) v = -1;
    for (int i = 0; i < 64; ++i) t[static_cast<uint8_t>(kAlphabet[i])] = static_cast<int8_t>(i);
    return t;
}

constexpr std::array<int8_t, 256> kDecode = MakeDecodeTable();

// For the letter at place i of a group: its six bits where they go in the group's 24, or a bit
// above them for a byte that is no letter.
constexpr uint32_t kNotALetter = uint32_t{1} << 24;

// The letter B, value 1, becomes 1 << 18 at place 0 and 1 at place 3. The marker bit lies above
// all 24 data bits, so it survives when four entries are combined.
constexpr std::array<std::array<uint32_t, 256>, 4> MakePlacedTable() {
    std::array<std::array<uint32_t, 256>, 4> t{};
    for (int place = 0; place < 4; ++place)
        for (int c = 0; c < 256; ++c)
            t[place][c] = kDecode[c] < 0 ? kNotALetter
                                         : static_cast<uint32_t>(kDecode[c]) << (6 * (3 - place));
    return t;
}

constexpr std::array<std::array<uint32_t, 256>, 4> kPlaced = MakePlacedTable();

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
        // The second byte is read only if it exists. A lone "M" (0x4D) gives 0x4D0000, hence the
        // values 19 and 16 and the text "TQ==".
        const uint32_t v = (p[i] << 16) | (rest == 2 ? p[i + 1] << 8 : 0);
        out += kAlphabet[v >> 18];
        out += kAlphabet[(v >> 12) & 63];
        out += rest == 2 ? kAlphabet[(v >> 6) & 63] : '=';
        out += '=';
    }
    return out;
}

// On failure, out keeps the bytes decoded before the bad character. Empty text is valid and gives
// no bytes.
bool DecodeBase64(std::string_view text, std::string& out) {
    out.clear();
    Base64Decoder decoder;
    decoder.Feed(text, out);
    return decoder.Finish();
}

void Base64Decoder::Feed(std::string_view text, std::string& out) {
    const size_t had = out.size();
    // Grows to the most this piece can yield, including a group begun in an earlier piece, and is
    // trimmed afterwards to what was written.
    out.resize(had + MostBytes(text.size()));
    const size_t wrote = Feed(text, reinterpret_cast<uint8_t*>(out.data()) + had);
    out.resize(had + wrote);
}

size_t Base64Decoder::Feed(std::string_view text, uint8_t* const out) {
    const auto* t = reinterpret_cast<const uint8_t*>(text.data());
    const size_t n = text.size();
    uint8_t* o = out;
    size_t at = 0;
    while (at < n && !bad_) {
        // The fast path may start only on a group boundary, and not after a padded group, whose
        // successors Careful must reject.
        if (filled_ == 0 && padding_ == 0) {
            // Whole groups of four letters of the alphabet in one go, each letter's six bits
            // looked up already in place; the first space, padding or other byte hands over to
            // the careful step, which keeps a group's place.
            for (; at + 4 <= n; at += 4) {
                const uint32_t v = kPlaced[0][t[at]] | kPlaced[1][t[at + 1]] |
                                   kPlaced[2][t[at + 2]] | kPlaced[3][t[at + 3]];
                if (v & kNotALetter) break;
                o[0] = static_cast<uint8_t>(v >> 16);
                o[1] = static_cast<uint8_t>(v >> 8);
                o[2] = static_cast<uint8_t>(v);
                o += 3;
            }
            // Without this, text ending on a whole group would have the byte past its end read
            // below.
            if (at == n) break;
        }
        bad_ = !Careful(static_cast<char>(t[at++]), o);
    }
    return static_cast<size_t>(o - out);
}

bool Base64Decoder::Careful(char c, uint8_t*& out) {
    if (IsSpace(c)) return true;
    if (c == '=') {
        // Padding can only take the third or fourth place, since one letter holds too few bits for
        // a byte.
        if (filled_ < 2) return false;
        ++padding_;
        ++filled_;
    } else {
        const int8_t v = kDecode[static_cast<uint8_t>(c)];
        if (v < 0 || padding_ > 0) return false;
        group_ = (group_ << 6) | static_cast<uint32_t>(v);
        ++filled_;
    }
    if (filled_ == 4) {
        const int padding = padding_ > 0 ? padding_ : 0;
        // Moves the letters to where a full group would have them: "TQ==" leaves 0x4D0, shifted by
        // 12 to 0x4D0000, and only its top byte is written.
        const uint32_t group = group_ << (6 * padding);
        *out++ = static_cast<uint8_t>(group >> 16);
        if (padding < 2) *out++ = static_cast<uint8_t>((group >> 8) & 0xFF);
        if (padding < 1) *out++ = static_cast<uint8_t>(group & 0xFF);
        group_ = 0;
        filled_ = 0;
        if (padding > 0) padding_ = -1;  // nothing may follow a padded group
    } else if (padding_ < 0) {
        return false;
    }
    return true;
}

}  // namespace midas::packet
