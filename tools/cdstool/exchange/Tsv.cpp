/*
 * Reads and writes tab-separated rows. Next counts lines and hands over each non-empty one raw in
 * item.text; Prepare then checks it, splits it at its tabs and only afterwards undoes the escapes.
 * A line that is too long, not UTF-8 or has the wrong number of fields gets a text in
 * item.problem, so one bad line does not end the reading.
 */
#include "Tsv.h"

#include <vector>

namespace exchange {

// An escape uses up both its characters, so two backslashes and an n give a backslash and an n,
// not a line break.
std::string UnescapeTsvField(std::string_view field) {
    std::string out;
    out.reserve(field.size());
    for (std::size_t i = 0; i < field.size(); ++i) {
        const char c = field[i];
        if (c != '\\' || i + 1 == field.size()) {
            out += c;
            continue;
        }
        const char next = field[i + 1];
        if (next == 'n' || next == 't' || next == '\\') {
            out += next == 'n' ? '\n' : next == 't' ? '\t' : '\\';
            ++i;
        } else {
            out += c;
        }
    }
    return out;
}

// The backslash itself must be doubled, or a text holding a backslash and an n would read back as
// a line break. CR is dropped, so a CR LF in the text becomes one escaped line break.
std::string EscapeTsvField(std::string_view field) {
    std::string out;
    out.reserve(field.size());
    for (const char c : field) {
        if (c == '\\')
            out += "\\\\";
        else if (c == '\n')
            out += "\\n";
        else if (c == '\t')
            out += "\\t";
        else if (c != '\r')
            out += c;
    }
    return out;
}

void WriteTsvRow(std::ostream& out, std::string_view key, std::string_view text,
                 std::string_view picture) {
    out << EscapeTsvField(key) << '\t' << EscapeTsvField(text);
    if (!picture.empty()) out << '\t' << EscapeTsvField(picture);
    out << '\n';
}

bool TsvReader::Next(Item& item) {
    bool tooLong = false;
    for (;;) {
        if (!input_.ReadLine(line_, tooLong)) return false;
        // Skipped empty lines count too, so the number in item.where matches the file.
        ++lineNumber_;
        if (tooLong || !line_.empty()) break;
    }
    item = Item{};
    item.where = "line " + std::to_string(lineNumber_);
    if (tooLong) {
        item.problem = "the line is longer than " + std::to_string(kMaxLineBytes >> 20) + " MiB";
        return true;
    }
    item.text.swap(line_);
    return true;
}

void TsvReader::Prepare(Item& item) const {
    if (!item.problem.empty()) return;
    // The fields below are views into this local line, so it must live apart from item.text, which
    // is overwritten while they are still in use.
    const std::string line = std::move(item.text);
    item.text.clear();
    if (!IsUtf8(line)) {
        item.problem = "the line is not UTF-8";
        return;
    }
    std::vector<std::string_view> fields;
    std::string_view rest = line;
    for (;;) {
        const std::size_t tab = rest.find('\t');
        // A tab at the end gives one more, empty field: key, tab, text, tab passes as three fields
        // with an empty picture.
        fields.push_back(rest.substr(0, tab));
        if (tab == std::string_view::npos) break;
        rest.remove_prefix(tab + 1);
    }
    if (fields.size() < 2 || fields.size() > 3) {
        item.problem = "the line has " + std::to_string(fields.size()) +
                       " field(s); it needs a key, a description and optionally a picture";
        return;
    }
    item.key = UnescapeTsvField(fields[0]);
    item.text = UnescapeTsvField(fields[1]);
    if (fields.size() == 3) item.picture = UnescapeTsvField(fields[2]);
}

}  // namespace exchange
