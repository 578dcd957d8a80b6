/*
 * Reads and writes comma-separated entries. ReadRecord is a small state machine that takes one
 * byte at a time and splits a record into fields; Next calls it until a record is worth handing
 * on, passing over empty lines and a header. A bad record does not stop the reading: it comes back
 * as an item with its problem set, and the following call goes on behind it.
 */
#include "Csv.h"

#include <algorithm>
#include <cctype>

namespace exchange {
namespace {

// The byte goes in as unsigned char, since std::tolower is undefined for negative values, which
// bytes above 127 can be as plain char.
std::string Lower(std::string s) {
    std::transform(s.begin(), s.end(), s.begin(),
                   [](unsigned char c) { return char(std::tolower(c)); });
    return s;
}

bool IsHeader(const std::vector<std::string>& fields) {
    if (fields.size() < 2 || fields.size() > 3) return false;
    return Lower(fields[0]) == "key" && Lower(fields[1]) == "description" &&
           (fields.size() == 2 || Lower(fields[2]) == "picture");
}

// Quotes a field only when it holds a comma, a quote or a line end. The text say "hi" is written
// as "say ""hi""".
void WriteField(std::ostream& out, std::string_view field) {
    if (field.find_first_of(",\"\r\n") == std::string_view::npos) {
        out << field;
        return;
    }
    out << '"';
    for (const char c : field) {
        if (c == '"') out << '"';
        out << c;
    }
    out << '"';
}

}  // namespace

void WriteCsvRow(std::ostream& out, std::string_view key, std::string_view text,
                 std::string_view picture) {
    WriteField(out, key);
    out << ',';
    WriteField(out, text);
    // Without a picture the row has two fields rather than an empty third one; the reader takes
    // both forms.
    if (!picture.empty()) {
        out << ',';
        WriteField(out, picture);
    }
    out << "\r\n";
}

// True also stands for a bad record, so the caller must look at `problem` before it uses the
// fields.
bool CsvReader::ReadRecord(std::vector<std::string>& fields, std::string& problem) {
    fields.assign(1, std::string());
    std::size_t bytes = 0;
    int c = input_.Get();
    if (c == -1) return false;
    bool quoted = false;     // inside a quoted field
    bool wasQuoted = false;  // the current field was quoted and has closed
    for (;; c = input_.Get()) {
        if (c == -1) {
            if (quoted) problem = "a quoted field has no closing quote";
            break;
        }
        if (++bytes > kMaxLineBytes) {
            // Skip to the end of the line so the next record starts cleanly.
            while (c != -1 && c != '\n') c = input_.Get();
            ++lineNumber_;
            problem = "the record is longer than " + std::to_string(kMaxLineBytes >> 20) + " MiB";
            return true;
        }
        if (c == '\n') ++lineNumber_;
        std::string& field = fields.back();
        if (quoted) {
            if (c == '"') {
                // One byte of look-ahead tells a doubled quote from a closing one: "a""b" gives
                // a"b. After a closing quote that byte falls through to the unquoted rules, so the
                // comma in "a",b ends the field.
                const int next = input_.Get();
                if (next == '"') {
                    field += '"';
                    continue;
                }
                quoted = false;
                wasQuoted = true;
                if (next == -1) break;
                c = next;
            } else {
                // CR LF inside a field is one line break.
                if (c != '\r') field += char(c);
                continue;
            }
        }
        if (c == ',') {
            fields.emplace_back();
            wasQuoted = false;
        } else if (c == '\n') {
            break;
        } else if (c == '\r') {
            continue;
        } else if (c == '"' && field.empty() && !wasQuoted) {
            // A quote opens a quoted field only as its first character; in a"b it is kept as plain
            // text.
            quoted = true;
        } else if (wasQuoted) {
            // Reading goes on to the end of the record, so that the next one starts at its own
            // beginning.
            if (problem.empty()) problem = "text follows a quoted field's closing quote";
        } else {
            field += char(c);
        }
    }
    if (c == -1 && !quoted && fields.size() == 1 && fields[0].empty() && bytes == 0) return false;
    return true;
}

bool CsvReader::Next(Item& item) {
    std::vector<std::string> fields;
    for (;;) {
        item = Item{};
        // Taken before the record is read, so a record that spans lines is named by its first one.
        item.where = "line " + std::to_string(lineNumber_);
        std::string problem;
        if (!ReadRecord(fields, problem)) return false;
        const bool first = first_;
        // Cleared by the first record whatever it holds, so a later row "key,description" is an
        // ordinary entry.
        first_ = false;
        if (!problem.empty()) {
            item.problem = problem;
            return true;
        }
        if (fields.size() == 1 && fields[0].empty()) continue;  // an empty line
        if (first && IsHeader(fields)) continue;
        for (const std::string& f : fields)
            if (!IsUtf8(f)) {
                item.problem = "the record is not UTF-8";
                return true;
            }
        if (fields.size() < 2 || fields.size() > 3) {
            item.problem = "the record has " + std::to_string(fields.size()) +
                           " field(s); it needs a key, a description and optionally a picture";
            return true;
        }
        item.key = std::move(fields[0]);
        item.text = std::move(fields[1]);
        if (fields.size() == 3) item.picture = std::move(fields[2]);
        return true;
    }
}

}  // namespace exchange
