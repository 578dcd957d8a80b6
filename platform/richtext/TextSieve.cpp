#include "richtext/TextSieve.h"

#include <utility>

#include "richtext/RtfReader.h"

namespace richtext {
namespace {

constexpr int kAny = -1;
constexpr char kBreak = 0;
constexpr char kWildcard = 1;

bool IsLetter(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}
bool IsDigit(char c) {
    return c >= '0' && c <= '9';
}
bool IsHexDigit(char c) {
    return IsDigit(c) || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}
int HexValue(char c) {
    return c <= '9' ? c - '0' : (c | 0x20) - 'a' + 10;
}
char Fold(char c) {
    return c >= 'A' && c <= 'Z' ? char(c | 0x20) : c;
}
constexpr char kStop = 2;  // a byte that ends a run of plain bytes

// "\u" followed by a digit or a minus sign anywhere: a character of any kind may be in the text.
bool HasUnicodeEscape(std::string_view bytes) {
    for (std::size_t at = bytes.find("\\u"); at != std::string_view::npos;
         at = bytes.find("\\u", at + 1)) {
        if (at + 2 < bytes.size() && (IsDigit(bytes[at + 2]) || bytes[at + 2] == '-')) return true;
    }
    return false;
}

}  // namespace

TextSieve::TextSieve(std::u16string_view what, bool matchCase)
    : matchCase_(matchCase), roles_(kCacheSize) {
    for (int b = 0; b < 256; ++b) {
        if (b < 0x20 || b == '{' || b == '}' || b == '\\')
            plain_[b] = kStop;
        else if (b >= 0x80)
            plain_[b] = kWildcard;
        else
            plain_[b] = matchCase ? char(b) : Fold(char(b));
    }
    usable_ = !what.empty();
    for (const char16_t ch : what) {
        if (ch < 0x20 || ch == 0x2028 || ch == 0x2029) usable_ = false;
        if (ch < 0x80) {
            const char c = matchCase ? char(ch) : Fold(char(ch));
            pattern_.push_back(c);
            if ((IsLetter(c) || IsDigit(c)) && required_.find(c) == std::string::npos)
                required_.push_back(c);
        } else
            pattern_.push_back(kAny);  // non-ASCII may fold or decode in ways not tracked here
    }
}

WordRole TextSieve::Role(std::string_view word) {
    if (word.size() > 8) return RoleOfControlWord(word);
    std::uint64_t key = 0;
    for (const char c : word) key = key << 8 | static_cast<unsigned char>(c);
    std::size_t slot = (key * 0x9E3779B97F4A7C15ULL) >> 55;  // 9 bits: kCacheSize slots
    for (;; slot = (slot + 1) % kCacheSize) {
        CachedRole& entry = roles_[slot];
        if (entry.key == key) return entry.role;
        if (entry.key == 0) {
            entry = {key, RoleOfControlWord(word)};
            return entry.role;
        }
    }
}

// Whether every letter and digit of the text can come from the bytes. An ASCII letter or digit
// of the plain text comes only from that byte itself or from a \'hh escape of it, once \u is ruled
// out: no character of the single-byte Windows code pages folds to ASCII.
bool TextSieve::MayHoldAll(std::string_view bytes) const {
    std::array<bool, 128> escaped{};
    bool escapesRead = false;
    for (const char c : required_) {
        const char other = matchCase_ || !IsLetter(c) ? c : char(c ^ 0x20);
        if (bytes.find(c) != std::string_view::npos) continue;
        if (other != c && bytes.find(other) != std::string_view::npos) continue;
        if (!escapesRead) {
            escapesRead = true;
            for (std::size_t at = bytes.find('\''); at != std::string_view::npos;
                 at = bytes.find('\'', at + 1)) {
                if (at > 0 && bytes[at - 1] == '\\' && at + 2 < bytes.size() &&
                    IsHexDigit(bytes[at + 1]) && IsHexDigit(bytes[at + 2])) {
                    const int value = HexValue(bytes[at + 1]) * 16 + HexValue(bytes[at + 2]);
                    if (value < 128) escaped[value] = true;
                }
            }
        }
        if (!escaped[static_cast<unsigned char>(c)] && !escaped[static_cast<unsigned char>(other)])
            return false;
    }
    return true;
}

bool TextSieve::MayContain(std::string_view bytes) {
    if (!usable_ || !LooksLikeRtf(bytes)) return true;
    // A letter or digit of the text that the bytes cannot give settles it without a scan.
    if (!required_.empty() && !HasUnicodeEscape(bytes) && !MayHoldAll(bytes)) return false;
    // The text is never longer than the bytes it comes from.
    text_.resize(bytes.size());
    length_ = 0;
    if (!Scan(bytes)) return true;
    return Matches();
}

// Follows the reader: groups keep whether their bytes are text; a destination word (or any word
// after \*) ends the text of its group; braces and control words clear a pending \*.
bool TextSieve::Scan(std::string_view in) {
    std::vector<char>& stack = groups_;
    stack.clear();
    bool inText = true;
    bool starred = false;
    std::size_t pos = 0;
    char* const out = text_.data();
    auto put = [&](char c) {
        if (inText) out[length_++] = c;
    };
    auto putByte = [&](unsigned char b) {
        if (b >= 0x80)
            put(kWildcard);
        else
            put(matchCase_ ? char(b) : Fold(char(b)));
    };
    while (pos < in.size()) {
        const char c = in[pos++];
        switch (c) {
            case '{':
                if (static_cast<int>(stack.size()) >= kMaxRtfDepth) return false;
                stack.push_back(inText);
                starred = false;
                break;
            case '}':
                starred = false;
                if (stack.size() <= 1) return true;  // the document ends here
                inText = stack.back();
                stack.pop_back();
                break;
            case '\r':
            case '\n':
                break;
            case '\\': {
                if (pos >= in.size()) break;
                const char s = in[pos];
                if (IsLetter(s)) {
                    const std::size_t start = pos;
                    while (pos < in.size() && IsLetter(in[pos])) ++pos;
                    const std::string_view word = in.substr(start, pos - start);
                    if (pos + 1 < in.size() && in[pos] == '-' && IsDigit(in[pos + 1])) ++pos;
                    while (pos < in.size() && IsDigit(in[pos])) ++pos;
                    if (pos < in.size() && in[pos] == ' ') ++pos;
                    const WordRole role = Role(word);
                    if (role == WordRole::Special && (inText || word == "bin")) return false;
                    const bool wasStarred = std::exchange(starred, false);
                    if (!inText) break;
                    if (wasStarred || role == WordRole::Destination)
                        inText = false;
                    else if (role == WordRole::Break)
                        put(kBreak);
                    else if (role == WordRole::Character)
                        put(kWildcard);
                    break;
                }
                ++pos;
                if (s == '\'') {
                    int value = -1;
                    if (pos < in.size() && IsHexDigit(in[pos])) {
                        value = HexValue(in[pos++]);
                        if (pos < in.size() && IsHexDigit(in[pos]))
                            value = value * 16 + HexValue(in[pos++]);
                    }
                    if (value >= 0x20)
                        putByte(static_cast<unsigned char>(value));
                    else if (value >= 0)
                        put(kWildcard);  // tab, line end or other control character
                } else if (s == '\\' || s == '{' || s == '}') {
                    putByte(static_cast<unsigned char>(s));
                } else if (s == '*') {
                    starred = true;
                } else if (s == '~' || s == '_') {
                    put(kWildcard);
                } else if (s == '\r' || s == '\n') {
                    put(kBreak);
                }
                break;
            }
            default: {
                const unsigned char b = static_cast<unsigned char>(c);
                if (b < 0x20) {
                    if (b == '\t') put(kWildcard);
                    break;
                }
                // The rest of the run of plain bytes in one go.
                --pos;
                if (inText) {
                    for (char t; pos < in.size() &&
                                 (t = plain_[static_cast<unsigned char>(in[pos])]) != kStop;
                         ++pos)
                        out[length_++] = t;
                } else {
                    while (pos < in.size() && plain_[static_cast<unsigned char>(in[pos])] != kStop)
                        ++pos;
                }
            }
        }
    }
    return true;  // no closing brace: the reader takes what there is
}

bool TextSieve::Matches() const {
    const std::size_t n = pattern_.size();
    if (length_ < n) return false;
    // Candidates are found by one pattern character that must be there (or a wildcard).
    std::size_t anchor = 0;
    while (anchor < n && pattern_[anchor] == kAny) ++anchor;
    const char first = anchor < n ? char(pattern_[anchor]) : kWildcard;
    const char* text = text_.data();
    for (std::size_t at = anchor; at + (n - anchor) <= length_; ++at) {
        const char a = text[at];
        if (a != first && a != kWildcard && anchor < n) continue;
        const std::size_t i = at - anchor;
        std::size_t k = 0;
        for (; k < n; ++k) {
            const char c = text[i + k];
            if (c == kBreak) break;
            if (c == kWildcard || pattern_[k] == kAny) continue;
            if (c != char(pattern_[k])) break;
        }
        if (k == n) return true;
    }
    return false;
}

}  // namespace richtext
