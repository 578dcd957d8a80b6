/*
 * Searches and edits the settings text in memory, without touching a file. ForEachLine splits the
 * text, has ParseLine classify each line and tracks whether the wanted section is current;
 * FindValue and SetValue differ in what they do at each visit. The parsed names and values are
 * views into the caller's content, so it must stay alive during the walk, and results are returned
 * as copies.
 */
#include "profile/ProfileText.h"

#include <cstdint>

namespace profile {
namespace {

bool IsBlank(char c) {
    return c == ' ' || c == '\t';
}

std::string_view Trim(std::string_view text) {
    while (!text.empty() && IsBlank(text.front())) text.remove_prefix(1);
    while (!text.empty() && IsBlank(text.back())) text.remove_suffix(1);
    return text;
}

// Independent of the locale, and bytes outside A to Z pass unchanged, so UTF-8 letters beyond
// ASCII must match exactly.
char LowerAscii(char c) {
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c + 32) : c;
}

bool SameName(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (LowerAscii(a[i]) != LowerAscii(b[i])) return false;
    return true;
}

// One line of the file: [begin, end) is its text without the line break, next the following
// line's start.
struct Line {
    std::size_t begin;
    std::size_t end;
    std::size_t next;
};

enum class LineKind { Section, Entry, Other };

// Blank lines, comments and malformed lines stay Other with empty views.
struct ParsedLine {
    LineKind kind = LineKind::Other;
    std::string_view name;
    std::string_view value;
};

ParsedLine ParseLine(std::string_view text) {
    // Trimming first lets indented headers and comments be recognised.
    const std::string_view trimmed = Trim(text);
    if (trimmed.starts_with('[')) {
        // The last "]" closes the name and what follows it is ignored: "[ A ] x" names section
        // "A".
        const std::size_t close = trimmed.rfind(']');
        if (close == std::string_view::npos || close == 0) return {};
        return {LineKind::Section, Trim(trimmed.substr(1, close - 1)), {}};
    }
    if (trimmed.starts_with(';')) return {};
    // The first "=" divides the line, so "a=b=c" is key "a" with value "b=c".
    const std::size_t eq = trimmed.find('=');
    if (eq == std::string_view::npos) return {};
    const std::string_view name = Trim(trimmed.substr(0, eq));
    if (name.empty()) return {};
    return {LineKind::Entry, name, Trim(trimmed.substr(eq + 1))};
}

// Calls visit(line, parsed, inWantedSection) for each line until it returns true.
template <typename Visit>
void ForEachLine(std::string_view content, std::string_view section, Visit visit) {
    bool inSection = false;
    std::size_t pos = 0;
    while (pos < content.size()) {
        std::size_t lf = content.find('\n', pos);
        // For "[A]\r\nk=1" the lines are {0, 3, 5} and {5, 8, 8}; a last line without a break has
        // `next` at the end of the content, which ends the loop.
        const std::size_t next = lf == std::string_view::npos ? content.size() : lf + 1;
        std::size_t end = lf == std::string_view::npos ? content.size() : lf;
        if (end > pos && content[end - 1] == '\r') --end;
        const ParsedLine parsed = ParseLine(content.substr(pos, end - pos));
        // Updated before the visit, so a section's header line already counts as inside it. Other
        // lines leave it alone, and a repeated section of the same name counts again.
        if (parsed.kind == LineKind::Section) inSection = SameName(parsed.name, section);
        if (visit(Line{pos, end, next}, parsed, inSection)) return;
        pos = next;
    }
}

// Removes one pair at most. A lone quote is left, and blanks inside the quotes survive because
// trimming came earlier.
std::string_view Unquote(std::string_view value) {
    if (value.size() >= 2 && (value.front() == '"' || value.front() == '\'') &&
        value.back() == value.front())
        return value.substr(1, value.size() - 2);
    return value;
}

// The first `count` characters of UTF-8 text; stray bytes count as characters of their own.
std::string_view CutCharacters(std::string_view text, std::size_t count) {
    std::size_t chars = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const bool continuation = (static_cast<unsigned char>(text[i]) & 0xC0) == 0x80;
        // Cuts at the start of the character after the last one kept, never inside a sequence.
        // With count 2, "aéb" reaches "b" at byte 3 and gives the three bytes of "aé".
        if (!continuation && chars++ == count) return text.substr(0, i);
    }
    return text;
}

std::optional<std::uint32_t> ParseHex(std::string_view digits) {
    if (digits.empty()) return std::nullopt;
    std::uint64_t value = 0;
    for (char c : digits) {
        int digit;
        if (c >= '0' && c <= '9')
            digit = c - '0';
        else if (c >= 'a' && c <= 'f')
            digit = c - 'a' + 10;
        else if (c >= 'A' && c <= 'F')
            digit = c - 'A' + 10;
        else
            return std::nullopt;
        value = value * 16 + digit;
        // Tested at each digit, so the 64-bit value cannot overflow however long the text is;
        // leading zeros do no harm.
        if (value > 0xFFFFFFFFu) return std::nullopt;
    }
    return static_cast<std::uint32_t>(value);
}

std::optional<int> ParseDecimal(std::string_view text) {
    bool negative = false;
    if (!text.empty() && (text.front() == '-' || text.front() == '+')) {
        negative = text.front() == '-';
        text.remove_prefix(1);
    }
    if (text.empty()) return std::nullopt;
    std::int64_t value = 0;
    for (char c : text) {
        if (c < '0' || c > '9') return std::nullopt;
        value = value * 10 + (c - '0');
        // Lets the magnitude 2147483648 through because "-2147483648" is a valid int; without the
        // minus sign it is refused after the loop.
        if (value > 2147483648LL) return std::nullopt;
    }
    if (negative) value = -value;
    if (value > 2147483647LL) return std::nullopt;
    return static_cast<int>(value);
}

// What must follow `text` so that a new line can begin after it. A CR at the very end already
// ends the last line for reading, so only the LF is added to it.
std::string_view EndOfLastLine(std::string_view text, std::string_view eol) {
    if (text.empty() || text.back() == '\n') return {};
    return text.back() == '\r' ? "\n" : eol;
}

}  // namespace

std::optional<std::string> FindValue(std::string_view content, std::string_view section,
                                     std::string_view key) {
    std::optional<std::string> found;
    ForEachLine(content, section, [&](const Line&, const ParsedLine& parsed, bool inSection) {
        if (!inSection || parsed.kind != LineKind::Entry || !SameName(parsed.name, key))
            return false;
        // Quotes go before the cut, so they do not count towards the limit. The first matching key
        // wins, even across repeated sections.
        found = std::string(CutCharacters(Unquote(parsed.value), kMaxValueLength));
        return true;
    });
    return found;
}

std::string SetValue(std::string_view content, std::string_view section, std::string_view key,
                     std::string_view value) {
    const std::size_t firstLf = content.find('\n');
    // New lines take the style of the first line break in the file, or "\n" when it has none.
    const std::string_view eol =
        firstLf != std::string_view::npos && firstLf > 0 && content[firstLf - 1] == '\r' ? "\r\n"
                                                                                         : "\n";
    std::optional<Line> keyLine;
    std::string keyName;
    std::optional<Line> sectionLast;  // last non-blank line of the first section of that name
    bool firstSectionDone = false;
    ForEachLine(content, section, [&](const Line& line, const ParsedLine& parsed, bool inSection) {
        // The section's own header arrives while sectionLast is still empty; the next header of
        // whatever name closes the section for additions, though the search for the key goes on.
        if (parsed.kind == LineKind::Section && sectionLast) firstSectionDone = true;
        if (!inSection) return false;
        if (parsed.kind == LineKind::Entry && SameName(parsed.name, key)) {
            keyLine = line;
            keyName = parsed.name;
            return true;
        }
        const bool blank = Trim(content.substr(line.begin, line.end - line.begin)).empty();
        if (!firstSectionDone && !blank) sectionLast = line;
        return false;
    });

    std::string result;
    if (keyLine) {
        result.append(content.substr(0, keyLine->begin));
        // The file's own spelling of the key is kept, but blanks around it are not: " Key = 1"
        // becomes "Key=2". The old line break follows from keyLine->end.
        result.append(keyName).append("=").append(value);
        result.append(content.substr(keyLine->end));
    } else if (sectionLast) {
        // The new key goes ahead of blank lines that end the section: adding y=2 to
        // "[A]\nx=1\n\n[B]\n" gives "[A]\nx=1\ny=2\n\n[B]\n".
        const std::string_view before = content.substr(0, sectionLast->next);
        const bool terminated = before.back() == '\n';
        result.append(before);
        result.append(EndOfLastLine(before, eol));
        result.append(key).append("=").append(value);
        // A file whose last line had no line break still has none after the addition.
        if (terminated) result.append(eol);
        result.append(content.substr(sectionLast->next));
    } else {
        result.append(content);
        result.append(EndOfLastLine(content, eol));
        result.append("[").append(section).append("]").append(eol);
        result.append(key).append("=").append(value).append(eol);
    }
    return result;
}

std::optional<int> ParseInteger(std::string_view text) {
    std::optional<std::uint32_t> hex;
    if (text.size() > 2 && (text.starts_with("0x") || text.starts_with("0X")))
        hex = ParseHex(text.substr(2));
    else if (text.starts_with('$'))
        hex = ParseHex(text.substr(1));
    else
        return ParseDecimal(text);
    if (!hex) return std::nullopt;
    // The 32 bits are taken as signed, so "$FFFFFFFF" gives -1 and "0x10" gives 16. A bare "0x"
    // goes to ParseDecimal, which refuses the "x".
    return static_cast<int>(static_cast<std::int32_t>(*hex));
}

}  // namespace profile
