#include "richtext/TextSieve.h"

#include <utility>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "richtext/RtfReader.h"
#include "richtext/RtfSyntax.h"
#include "richtext/RtfTokenizer.h"

namespace richtext {
namespace {

constexpr int kAny = -1;
constexpr char kBreak = 0;
constexpr char kWildcard = 1;

using rtf::HexValue;
using rtf::IsDigit;
using rtf::IsHexDigit;
using rtf::IsLetter;
char Fold(char c) {
    return c >= 'A' && c <= 'Z' ? char(c | 0x20) : c;
}

// What the bytes of a group are.
enum GroupText : char {
    kText,
    kVersions,  // a \upr group: not text, but for its \ud part
};

// Lists make up their numbers from tables whose damaged forms the reader still follows in ways a
// scan cannot: a description with any list word (old or new style) is read in full.
bool IsListWord(std::string_view word) {
    return word.starts_with("list") || word.starts_with("pn");
}

// Calls tell(i), in order, for every i < bytes.size() - 2 where a backslash is followed by what
// may start an escape that MayHoldAll must see: ' and 0 to 7 (an ASCII value), u and a digit or
// minus, "li", "ls", "pn" or "ch"; it may call it for other backslashes too. Stops when tell
// returns true. Most backslashes of a description (formatting words, accented letters) start
// none of these, so sixteen bytes are looked at in one go.
template <typename Tell>
void ForEachTellingEscape(std::string_view bytes, Tell tell) {
    const char* p = bytes.data();
    const std::size_t n = bytes.size();
    if (n < 3) return;
    std::size_t i = 0;
#if defined(__SSE2__)
    const __m128i backslash = _mm_set1_epi8('\\');
    const auto is = [](__m128i v, char c) { return _mm_cmpeq_epi8(v, _mm_set1_epi8(c)); };
    const auto within = [](__m128i v, char lo, char hi) {  // ASCII bounds, signed bytes
        return _mm_andnot_si128(_mm_or_si128(_mm_cmplt_epi8(v, _mm_set1_epi8(lo)),
                                             _mm_cmpgt_epi8(v, _mm_set1_epi8(hi))),
                                _mm_set1_epi8(-1));
    };
    for (; i + 18 <= n; i += 16) {
        const __m128i b0 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + i));
        int mask = _mm_movemask_epi8(_mm_cmpeq_epi8(b0, backslash));
        if (mask == 0) continue;
        const __m128i b1 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + i + 1));
        const __m128i b2 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + i + 2));
        const __m128i telling = _mm_or_si128(
            _mm_or_si128(
                _mm_and_si128(is(b1, '\''), within(b2, '0', '7')),
                _mm_and_si128(is(b1, 'u'), _mm_or_si128(within(b2, '0', '9'), is(b2, '-')))),
            _mm_or_si128(_mm_and_si128(is(b1, 'l'), _mm_or_si128(is(b2, 'i'), is(b2, 's'))),
                         _mm_or_si128(_mm_and_si128(is(b1, 'p'), is(b2, 'n')),
                                      _mm_and_si128(is(b1, 'c'), is(b2, 'h')))));
        mask &= _mm_movemask_epi8(telling);
        for (; mask != 0; mask &= mask - 1)
            if (tell(i + static_cast<std::size_t>(__builtin_ctz(static_cast<unsigned>(mask)))))
                return;
    }
#endif
    for (; i + 2 < n; ++i)
        if (p[i] == '\\' && tell(i)) return;
}

}  // namespace

TextSieve::TextSieve(std::u16string_view what, bool matchCase)
    : matchCase_(matchCase), roles_(kCacheSize) {
    for (int b = 0; b < 256; ++b) {
        if (b >= 0x80)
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
        } else {
            pattern_.push_back(kAny);  // non-ASCII may fold or decode in ways not tracked here
        }
    }
    // The matcher follows the first (at most) 64 characters of the text, which any occurrence
    // must hold too: bit k of masks_[c] says whether c may stand at place k.
    const std::size_t n = std::min<std::size_t>(pattern_.size(), 64);
    if (n > 0) hit_ = std::uint64_t(1) << (n - 1);
    for (std::size_t k = 0; k < n; ++k) {
        const std::uint64_t bit = std::uint64_t(1) << k;
        masks_[static_cast<unsigned char>(kWildcard)] |= bit;
        for (int c = 0x20; c < 0x80; ++c)
            if (pattern_[k] == kAny || pattern_[k] == c) masks_[c] |= bit;
    }
}

namespace {

bool NamesDoubleByteCodePage(std::string_view word, std::string_view number) {
    if (word == "fcharset")
        return number == "128" || number == "129" || number == "130" || number == "134" ||
               number == "136";
    if (word == "ansicpg" || word == "cpg")
        return number == "932" || number == "936" || number == "949" || number == "950" ||
               number == "1361";
    return false;
}

// Whether a control word uses what the scan does not follow, in text or in a group that holds
// none. Asked for every control word: out of line it cost the scan 3%.
[[gnu::always_inline]] inline bool Unfollowed(const rtf::WordToken& word, WordRole role,
                                              bool inText) {
    if (IsListWord(word.word)) return true;
    // A double-byte code page joins bytes into characters the scan cannot follow.
    if (NamesDoubleByteCodePage(word.word, word.digits)) return true;
    // Words that make up text count wherever they stand: the reader keeps their effect on later
    // paragraphs even from groups that hold no text. \v hides only text of its group, a \ud part
    // of it included.
    return role == WordRole::Special && (inText || word.word != "v");
}

}  // namespace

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
// of the plain text comes only from that byte itself or from a \'hh escape of it, unless a \u
// escape makes any character possible: no character of the single-byte Windows code pages folds
// to ASCII.
bool TextSieve::MayHoldAll(std::string_view bytes) const {
    std::string missing;
    for (const char c : required_) {
        const char other = matchCase_ || !IsLetter(c) ? c : char(c ^ 0x20);
        if (bytes.find(c) == std::string_view::npos &&
            (other == c || bytes.find(other) == std::string_view::npos))
            missing.push_back(c);
    }
    if (missing.empty()) return true;
    // One pass over the escapes. A backslash that is itself escaped is read as starting one too,
    // which can only let more through.
    std::array<bool, 128> escaped{};
    const char* p = bytes.data();
    const std::size_t n = bytes.size();
    bool any = false;
    ForEachTellingEscape(bytes, [&](std::size_t i) {
        if (p[i + 1] == 'u' && (IsDigit(p[i + 2]) || p[i + 2] == '-')) return any = true;
        // List numbers and note marks are made up by the reader, not spelled in the bytes.
        const std::string_view word = bytes.substr(i + 1, 5);
        if (IsListWord(word) || word.starts_with("chftn") ||
            (word.starts_with("ls") && i + 3 < n && (IsDigit(p[i + 3]) || p[i + 3] == '-')))
            return any = true;
        if (p[i + 1] == '\'' && i + 3 < n && IsHexDigit(p[i + 2]) && IsHexDigit(p[i + 3])) {
            const int value = HexValue(p[i + 2]) * 16 + HexValue(p[i + 3]);
            if (value < 128) escaped[value] = true;
        }
        return false;
    });
    if (any) return true;
    for (const char c : missing) {
        const char other = matchCase_ || !IsLetter(c) ? c : char(c ^ 0x20);
        if (!escaped[static_cast<unsigned char>(c)] && !escaped[static_cast<unsigned char>(other)])
            return false;
    }
    return true;
}

bool TextSieve::MayContain(std::string_view bytes) {
    if (!usable_ || !LooksLikeRtf(bytes)) return true;
    // A letter or digit of the text that the bytes cannot give settles it without a scan.
    if (!MayHoldAll(bytes)) return false;
    return Scan(bytes);
}

// Follows the reader: groups keep whether their bytes are text; a destination word (or any word
// after \*) ends the text of its group, whose rest is skipped, \upr too until its \ud part; braces
// and control words clear a pending \*. True as soon as the text may occur, or when the bytes use
// what is not followed here.
bool TextSieve::Scan(std::string_view in) {
    std::vector<char>& stack = groups_;
    stack.clear();
    char group = kText;
    bool starred = false;
    // Bit k: the last k + 1 characters may be the first k + 1 of the text.
    std::uint64_t state = 0;
    const std::uint64_t hit = hit_;
    const auto& masks = masks_;
    auto step = [&](char c) {
        state = ((state << 1) | 1) & masks[static_cast<unsigned char>(c)];
        return (state & hit) != 0;
    };
    auto put = [&](char c) { return group == kText && step(c); };
    // A byte of text that is not a plain byte of a run: an escape's value or \\, \{, \}.
    auto putByte = [&](unsigned char b) {
        return put(b >= 0x80 ? kWildcard : matchCase_ ? char(b) : Fold(char(b)));
    };
    rtf::Tokenizer tokens(in);
    for (;;) {
        const rtf::Token token = tokens.Next();
        switch (token.kind) {
            case rtf::TokenKind::End:
                return false;  // no closing brace: the reader takes what there is
            case rtf::TokenKind::GroupOpen:
                if (static_cast<int>(stack.size()) >= kMaxRtfDepth) return true;
                stack.push_back(group);
                starred = false;
                break;
            case rtf::TokenKind::GroupClose:
                starred = false;
                if (stack.size() <= 1) return false;  // the document ends here
                group = stack.back();
                stack.pop_back();
                break;
            case rtf::TokenKind::Binary:
                return true;
            case rtf::TokenKind::Word: {
                const WordRole role = Role(token.word.word);
                if (Unfollowed(token.word, role, true)) return true;
                const bool wasStarred = std::exchange(starred, false);
                if (role == WordRole::UnicodeVersion && group == kVersions) {
                    group = kText;
                } else if (role == WordRole::TextVersions && group == kText) {
                    group = kVersions;
                } else if (wasStarred || role == WordRole::Destination) {
                    // The rest of the group is no text; only the words not followed here matter.
                    const auto stop = [this](const rtf::Token& word) {
                        return word.kind == rtf::TokenKind::Binary ||
                               Unfollowed(word.word, Role(word.word.word), false);
                    };
                    const int deeper = kMaxRtfDepth - static_cast<int>(stack.size());
                    switch (tokens.SkipGroup(deeper, stop)) {
                        case rtf::Skipped::Closed:
                            break;
                        case rtf::Skipped::End:
                            return false;
                        case rtf::Skipped::TooDeep:
                        case rtf::Skipped::Stopped:
                            return true;
                    }
                } else if (role == WordRole::Break) {
                    if (put(kBreak)) return true;
                } else if (role == WordRole::Character) {
                    if (put(kWildcard)) return true;
                }
                break;
            }
            case rtf::TokenKind::Hex:
                if (token.hex >= 0x20) {
                    if (putByte(static_cast<unsigned char>(token.hex))) return true;
                } else if (token.hex >= 0) {
                    // tab, line end or other control character
                    if (put(kWildcard)) return true;
                }
                break;
            case rtf::TokenKind::Symbol:
                switch (token.symbol) {
                    case rtf::Symbol::Literal:
                        if (putByte(static_cast<unsigned char>(token.byte))) return true;
                        break;
                    case rtf::Symbol::Star:
                        starred = true;
                        break;
                    case rtf::Symbol::NoBreakSpace:
                    case rtf::Symbol::NoBreakHyphen:
                        if (put(kWildcard)) return true;
                        break;
                    case rtf::Symbol::Break:
                        if (put(kBreak)) return true;
                        break;
                    case rtf::Symbol::Hex:
                    case rtf::Symbol::Nothing:
                        break;
                }
                break;
            case rtf::TokenKind::Text:
                if (group != kText) break;
                for (const char c : token.text)
                    if (step(plain_[static_cast<unsigned char>(c)])) return true;
                break;
            case rtf::TokenKind::ControlByte:
                if (token.byte == '\t' && put(kWildcard)) return true;
                break;
        }
    }
}

}  // namespace richtext
