/*
 * Reads a narrow subset of XML straight from the caller's buffer and reports it as events, giving
 * up at the first thing outside the subset. Scan picks a step by the stage and the next byte; a
 * step ends as Done, as Cut when the construct runs past the buffer, or as Stop. A tag changes the
 * state and raises events once it has been read whole, so a cut tag can be scanned again from its
 * start. Scan returns the number of bytes used up; the caller presents the rest again with more
 * behind it, or hands it to expat together with Where().
 */
#include "packet/XmlScanner.h"

#include <unicode/utf8.h>

#include <string_view>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace midas::packet {

namespace {

// More than the form needs by far; beyond them expat reads on.
constexpr size_t kMostOpen = 256;
constexpr size_t kMostAttributes = 64;

bool NameStart(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_';
}

bool NameChar(char c) {
    return NameStart(c) || (c >= '0' && c <= '9') || c == '.' || c == '-';
}

bool Blank(char c) {
    // Carriage return is left out because it needs line end normalising; meeting one makes the
    // scanner give up.
    return c == ' ' || c == '\t' || c == '\n';
}

// The characters from `from` to `to` of UTF-8 text, as expat counts columns.
uint64_t Characters(const char* from, const char* to) {
    uint64_t n = 0;
    // Continuation bytes, 10xxxxxx, are not counted: 61 C3 A9 is three bytes but two characters.
    for (; from < to; ++from) n += (static_cast<uint8_t>(*from) & 0xC0) != 0x80;
    return n;
}

// The length of the UTF-8 character at p if it is one XML allows (above U+007F), 0 when the end
// cuts a character that could still be good, -1 otherwise.
int Utf8Length(const char* p, const char* end) {
    const auto c = static_cast<uint8_t>(p[0]);
    int need = 0;
    uint8_t low = 0x80, high = 0xBF;
    if (c >= 0xC2 && c <= 0xDF) {
        need = 2;
    } else if (c >= 0xE0 && c <= 0xEF) {
        need = 3;
        // The narrower second byte shuts out overlong forms after E0 and F0, and values above
        // U+10FFFF after F4.
        if (c == 0xE0) low = 0xA0;
        if (c == 0xED) high = 0x9F;  // no surrogates
    } else if (c >= 0xF0 && c <= 0xF4) {
        need = 4;
        if (c == 0xF0) low = 0x90;
        if (c == 0xF4) high = 0x8F;
    } else {
        return -1;
    }
    for (int i = 1; i < need; ++i) {
        // The bytes present are judged before the end is noticed: E0 80 is refused at once, while
        // E0 A0 waits for its third byte.
        if (p + i == end) return 0;
        const auto b = static_cast<uint8_t>(p[i]);
        if (b < (i == 1 ? low : 0x80) || b > (i == 1 ? high : 0xBF)) return -1;
    }
    // U+FFFE and U+FFFF are no characters of XML
    if (c == 0xEF && static_cast<uint8_t>(p[1]) == 0xBF && static_cast<uint8_t>(p[2]) >= 0xBE)
        return -1;
    return need;
}

bool XmlCharacter(uint32_t v) {
    return v == 0x9 || v == 0xA || v == 0xD || (v >= 0x20 && v <= 0xD7FF) ||
           (v >= 0xE000 && v <= 0xFFFD) || (v >= 0x10000 && v <= 0x10FFFF);
}

#if defined(__SSE2__)
// One bit for each of the sixteen bytes at p that plain character data cannot run over.
uint32_t Stops(const char* p) {
    // Reads sixteen bytes at any alignment; the caller must have made sure that many remain.
    const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
    // signed: the bytes from 0x80 on count as below 0x20 too
    const __m128i hit = _mm_or_si128(
        _mm_or_si128(_mm_cmplt_epi8(v, _mm_set1_epi8(0x20)), _mm_cmpeq_epi8(v, _mm_set1_epi8('<'))),
        _mm_or_si128(_mm_cmpeq_epi8(v, _mm_set1_epi8('&')), _mm_cmpeq_epi8(v, _mm_set1_epi8(']'))));
    return static_cast<uint32_t>(_mm_movemask_epi8(hit));
}
#endif

// The first byte from p on that plain character data cannot simply run over: a control
// character, a byte of a multi-byte character, '<', '&' or ']'. Long runs (base64, RTF) are
// crossed sixty-four bytes at a time.
const char* SkipPlain(const char* p, const char* end) {
#if defined(__SSE2__)
    while (end - p >= 64) {
        // Bit n of the mask belongs to p[n]: a '<' at p + 20 is bit 4 of the second block, shifted
        // by 16 to bit 20. Counting trailing zeros finds the first stop but is undefined for 0,
        // hence the test.
        const uint64_t mask = uint64_t{Stops(p)} | uint64_t{Stops(p + 16)} << 16 |
                              uint64_t{Stops(p + 32)} << 32 | uint64_t{Stops(p + 48)} << 48;
        if (mask) return p + __builtin_ctzll(mask);
        p += 64;
    }
    while (end - p >= 16) {
        if (const uint32_t mask = Stops(p)) return p + __builtin_ctz(mask);
        p += 16;
    }
#endif
    // Finishes the last bytes, or does the whole run without SSE2, so its condition must match the
    // one in Stops.
    for (; p < end; ++p) {
        const auto c = static_cast<uint8_t>(*p);
        if (c < 0x20 || c >= 0x80 || c == '<' || c == '&' || c == ']') break;
    }
    return p;
}

}  // namespace

size_t XmlScanner::Scan(const char* data, size_t size, bool last) {
    if (gaveUp_) return 0;
    const char* p = data;
    const char* const end = data + size;
    lineStart_ = data;
    Step step = Step::Done;
    while (p < end) {
        const char* next = p;
        // Declaration may use up no bytes, but it then moves the stage on, so the loop cannot hang
        // here.
        if (stage_ == Stage::Start)
            step = Declaration(p, end, &next);
        else if (*p == '<')
            step = Markup(p, end, &next);
        else if (stage_ == Stage::Content)
            step = Text(p, end, &next);
        else if (Blank(*p))
            Lines(p, next = p + 1);
        else
            step = Step::Stop;  // text outside the root
        // Taken over on Cut and Stop too: Text may have passed on part of its run, which must not
        // be reported twice.
        p = next;
        if (step != Step::Done) break;
    }
    // At the end of the input nothing can complete a cut construct, and a root that is missing or
    // still open is a fault as well. Both become Stop, so that expat names the fault.
    if (step == Step::Cut && last) step = Step::Stop;
    if (step == Step::Done && last && stage_ != Stage::Epilog) step = Step::Stop;
    gaveUp_ = step == Step::Stop;
    // Adds this call's characters since the last line end to what earlier calls left. With column_
    // at 3, a line feed and four more characters reset it to 0 and bring it to 4.
    column_ += Characters(lineStart_, p);
    lineStart_ = nullptr;
    return static_cast<size_t>(p - data);
}

// Holds between calls of Scan, since column_ is brought up to date as Scan returns.
XmlResume XmlScanner::Where() const {
    XmlResume at;
    at.open = open_;
    at.rootClosed = stage_ == Stage::Epilog;
    at.line = line_;
    at.column = column_;
    return at;
}

void XmlScanner::Lines(const char* from, const char* to) {
    for (; from < to; ++from) {
        if (*from != '\n') continue;
        ++line_;
        column_ = 0;
        lineStart_ = from + 1;
    }
}

// Only at the very start: the declarations packets are written with, or none.
XmlScanner::Step XmlScanner::Declaration(const char* p, const char* end, const char** next) {
    static constexpr std::string_view kKnown[] = {R"(<?xml version="1.0" encoding="UTF-8"?>)",
                                                  R"(<?xml version="1.0"?>)"};
    const std::string_view have(p, static_cast<size_t>(end - p));
    if (have.size() < 2) return Step::Cut;
    if (have.substr(0, 2) != "<?") {
        stage_ = Stage::Prolog;
        return Step::Done;
    }
    bool cut = false;
    for (const std::string_view known : kKnown) {
        if (have.substr(0, known.size()) == known) {
            stage_ = Stage::Prolog;
            *next = p + known.size();
            return Step::Done;
        }
        // What is there may still grow into a known declaration; one in single quotes matches
        // neither and stops.
        cut = cut || (have.size() < known.size() && known.substr(0, have.size()) == have);
    }
    return cut ? Step::Cut : Step::Stop;
}

XmlScanner::Step XmlScanner::Markup(const char* p, const char* end, const char** next) {
    if (end - p < 2) return Step::Cut;
    if (p[1] == '/') return EndTag(p, end, next);
    if (NameStart(p[1]) && stage_ != Stage::Epilog) return StartTag(p, end, next);
    return Step::Stop;  // a comment, a processing instruction, CDATA, a second root, ...
}

XmlScanner::Step XmlScanner::StartTag(const char* p, const char* end, const char** next) {
    const char* q = p + 1;
    while (q < end && NameChar(*q)) ++q;
    if (q == end) return Step::Cut;
    // tag_ holds the element name, then attribute names and values, each ended by a NUL; offsets_
    // tells where they begin, since pointers would break when tag_ grows. An element f with
    // attribute w of value 2 gives offsets 0, 2 and 4.
    tag_.assign(p + 1, q);
    tag_.push_back('\0');
    offsets_.assign(1, 0);
    bool empty = false;
    for (;;) {
        const char* const blanks = q;
        while (q < end && Blank(*q)) ++q;
        if (q == end) return Step::Cut;
        if (*q == '>') {
            ++q;
            break;
        }
        if (*q == '/') {
            if (q + 1 == end) return Step::Cut;
            if (q[1] != '>') return Step::Stop;
            q += 2;
            empty = true;
            break;
        }
        // A blank must come before an attribute. After n attributes offsets_ has 1 + 2n entries,
        // so 64 make 129, more than 128, and a 65th stops.
        if (q == blanks || !NameStart(*q) || offsets_.size() > 2 * kMostAttributes)
            return Step::Stop;
        if (const Step step = Attribute(q, end, &q); step != Step::Done) return step;
    }
    // Up to here no event has gone out and neither the position nor open_ has changed, so expat
    // can read the whole tag afresh.
    if (open_.size() == kMostOpen) return Step::Stop;
    list_.clear();
    for (size_t i = 1; i < offsets_.size(); ++i) list_.push_back(tag_.data() + offsets_[i]);
    list_.push_back(nullptr);
    Lines(p, q);
    *next = q;
    if (stage_ == Stage::Prolog) stage_ = Stage::Content;
    events_.Start(tag_.data(), list_.data());
    if (!empty) {
        open_.emplace_back(tag_.data());
    } else {
        // An empty element does not enter open_; if nothing else is open, it was the root.
        events_.End();
        if (open_.empty()) stage_ = Stage::Epilog;
    }
    return Step::Done;
}

// One attribute, its name at p, its value normalised as XML does: references replaced, each
// tab and line end a blank.
XmlScanner::Step XmlScanner::Attribute(const char* p, const char* end, const char** next) {
    const char* q = p;
    while (q < end && NameChar(*q)) ++q;
    if (q == end) return Step::Cut;
    const std::string_view name(p, static_cast<size_t>(q - p));
    // names from "xml" on are XML's own
    if (name.size() >= 3 && (name[0] | 0x20) == 'x' && (name[1] | 0x20) == 'm' &&
        (name[2] | 0x20) == 'l')
        return Step::Stop;
    // Names sit at the odd indexes of offsets_, their values at the even ones after them.
    for (size_t i = 1; i < offsets_.size(); i += 2)
        if (name == tag_.data() + offsets_[i]) return Step::Stop;  // given twice
    offsets_.push_back(tag_.size());
    tag_.append(name);
    tag_.push_back('\0');
    while (q < end && Blank(*q)) ++q;
    if (q == end) return Step::Cut;
    if (*q++ != '=') return Step::Stop;
    while (q < end && Blank(*q)) ++q;
    if (q == end) return Step::Cut;
    const char quote = *q++;
    if (quote != '"' && quote != '\'') return Step::Stop;
    offsets_.push_back(tag_.size());
    for (;;) {
        if (q == end) return Step::Cut;
        const auto c = static_cast<uint8_t>(*q);
        if (c == static_cast<uint8_t>(quote)) break;
        if (c == '<') return Step::Stop;
        if (c == '&') {
            // The character goes in as it is, so a line feed given as a reference survives, while
            // a literal one becomes a blank below.
            if (const Step step = Reference(q, end, &q, tag_); step != Step::Done) return step;
        } else if (c == '\t' || c == '\n') {
            tag_ += ' ';
            ++q;
        } else if (c < 0x20) {
            return Step::Stop;
        } else if (c >= 0x80) {
            const int n = Utf8Length(q, end);
            if (n <= 0) return n == 0 ? Step::Cut : Step::Stop;
            tag_.append(q, static_cast<size_t>(n));
            q += n;
        } else {
            tag_ += static_cast<char>(c);
            ++q;
        }
    }
    tag_.push_back('\0');
    *next = q + 1;
    return Step::Done;
}

// A reference at p ('&'), the character it stands for appended to `out`.
XmlScanner::Step XmlScanner::Reference(const char* p, const char* end, const char** next,
                                       std::string& out) {
    if (end - p < 2) return Step::Cut;
    if (p[1] == '#') {
        const char* q = p + 2;
        const bool hex = q < end && *q == 'x';
        if (hex) ++q;
        uint32_t value = 0;
        int digits = 0;
        for (; q < end; ++q, ++digits) {
            const char c = *q;
            uint32_t d = 0;
            if (c >= '0' && c <= '9')
                d = static_cast<uint32_t>(c - '0');
            else if (hex && (c | 0x20) >= 'a' && (c | 0x20) <= 'f')
                d = static_cast<uint32_t>((c | 0x20) - 'a' + 10);
            else
                break;
            // Seven digits are enough for U+10FFFF, 1114111 in decimal, and keep value within 32
            // bits, as seven hex digits reach 0xFFFFFFF at most.
            if (digits == 7) return Step::Stop;
            value = value * (hex ? 16 : 10) + d;
        }
        if (q == end) return Step::Cut;
        // U8_APPEND_UNSAFE does not check its input, so this must. Refusing 0 also keeps NUL free
        // as the separator in tag_.
        if (*q != ';' || digits == 0 || !XmlCharacter(value)) return Step::Stop;
        uint8_t utf8[U8_MAX_LENGTH];
        int32_t length = 0;
        U8_APPEND_UNSAFE(utf8, length, value);
        out.append(reinterpret_cast<const char*>(utf8), static_cast<size_t>(length));
        *next = q + 1;
        return Step::Done;
    }
    static constexpr std::string_view kNames[] = {"lt;", "gt;", "amp;", "quot;", "apos;"};
    static constexpr char kStandsFor[] = {'<', '>', '&', '"', '\''};
    const std::string_view have(p + 1, static_cast<size_t>(end - p - 1));
    bool cut = false;
    for (size_t i = 0; i < 5; ++i) {
        const std::string_view name = kNames[i];
        if (have.substr(0, name.size()) == name) {
            out += kStandsFor[i];
            *next = p + 1 + name.size();
            return Step::Done;
        }
        // After the '&', am may still become amp; and is a cut, while amx fits no name and stops.
        cut = cut || (have.size() < name.size() && name.substr(0, have.size()) == have);
    }
    return cut ? Step::Cut : Step::Stop;
}

XmlScanner::Step XmlScanner::EndTag(const char* p, const char* end, const char** next) {
    const char* q = p + 2;
    if (q == end) return Step::Cut;
    if (!NameStart(*q)) return Step::Stop;
    while (q < end && NameChar(*q)) ++q;
    const std::string_view name(p + 2, static_cast<size_t>(q - p - 2));
    while (q < end && Blank(*q)) ++q;
    if (q == end) return Step::Cut;
    // The tag must close the innermost open element; outside the root open_ is empty and it stops.
    if (*q != '>' || open_.empty() || open_.back() != name) return Step::Stop;
    ++q;
    Lines(p, q);
    *next = q;
    open_.pop_back();
    if (open_.empty()) stage_ = Stage::Epilog;
    events_.End();
    return Step::Done;
}

// Character data from p up to the next tag, passed on in runs; stops before anything the quick
// path does not take, with all before it passed on.
XmlScanner::Step XmlScanner::Text(const char* p, const char* end, const char** next) {
    // run is the start of what has not been passed on. pass also moves *next, so a return after it
    // leaves Scan at the first byte not reported.
    const char* run = p;
    const auto pass = [&](const char* to) {
        if (to > run) events_.Text(run, static_cast<size_t>(to - run));
        *next = to;
    };
    for (;;) {
        p = SkipPlain(p, end);
        if (p == end) break;
        const auto c = static_cast<uint8_t>(*p);
        if (c == '\n') {
            ++line_;
            column_ = 0;
            lineStart_ = ++p;
        } else if (c == '\t') {
            ++p;
        } else if (c >= 0x80) {
            const int n = Utf8Length(p, end);
            if (n <= 0) return pass(p), n == 0 ? Step::Cut : Step::Stop;
            p += n;
        } else if (c == ']') {
            // The sequence ]]> may not stand in character data, and it takes three bytes to rule
            // it out, so a bracket nearer the end waits. Stepping over one bracket at a time finds
            // it in ]]]> from the second one.
            if (end - p < 3) return pass(p), Step::Cut;
            if (p[1] == ']' && p[2] == '>') return pass(p), Step::Stop;
            ++p;
        } else if (c == '&') {
            // The text before goes out first to keep document order; if the reference is cut,
            // *next already stands at its '&'.
            pass(p);
            reference_.clear();
            if (const Step step = Reference(p, end, &p, reference_); step != Step::Done)
                return step;
            events_.Text(reference_.data(), reference_.size());
            run = p;
        } else {
            pass(p);
            return c == '<' ? Step::Done : Step::Stop;  // a carriage return, a control character
        }
    }
    pass(p);
    return Step::Done;
}

}  // namespace midas::packet
