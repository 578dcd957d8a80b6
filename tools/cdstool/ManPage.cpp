// Writes cdstool's manual page (troff) to standard output, made from its usage text, so that the
// two name the same commands with the same words. With --check it instead lists each command of
// the command table that the usage text gives no entry or no example, and fails when there is one.
#include <iostream>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "CommandLine.h"

namespace {

// The column, counted from 0, where descriptions start in the usage text. `Parse` tells the kinds
// of line apart by it, so it has to change together with that layout.
constexpr size_t kDescriptionColumn = 35;

// One command form: its synopsis, the pieces of its description in order, and its example command
// lines without the "$ " prompt.
struct Entry {
    std::string synopsis;
    std::vector<std::string> description;
    std::vector<std::string> examples;
};

struct Usage {
    std::vector<Entry> entries;
    std::vector<std::string> notes;  // the unindented lines after the commands
};

// Strips spaces alone, not tabs; a blank line gives an empty string.
std::string Trimmed(const std::string& text) {
    const size_t first = text.find_first_not_of(' ');
    if (first == std::string::npos) return {};
    return text.substr(first, text.find_last_not_of(' ') - first + 1);
}

// Sorts the lines by their indentation, with continuation and example lines going to the entry
// last begun; those that come before the first entry are dropped.
Usage Parse(const std::string& text) {
    Usage usage;
    std::istringstream lines(text);
    std::string line;
    while (std::getline(lines, line)) {
        if (line.rfind("usage:", 0) == 0 || Trimmed(line).empty()) continue;
        // Tested first, because an example line also begins with the two spaces that mark a new
        // entry. The prefix is 6 characters long, hence `substr(6)`.
        if (line.rfind("    $ ", 0) == 0) {
            if (!usage.entries.empty()) usage.entries.back().examples.push_back(line.substr(6));
        } else if (line.size() > kDescriptionColumn &&
                   line.find_first_not_of(' ') == kDescriptionColumn) {
            if (!usage.entries.empty())
                usage.entries.back().description.push_back(line.substr(kDescriptionColumn));
        } else if (line.rfind("  ", 0) == 0) {
            Entry entry;
            entry.synopsis = Trimmed(line.substr(0, std::min(line.size(), kDescriptionColumn)));
            // Two spaces in columns 33 and 34 separate synopsis and description. A synopsis of 31
            // characters after the indent of 2 ends in column 32 and is split off; one of 32
            // reaches column 33, so the whole line is taken as synopsis and the description is
            // expected on the next lines.
            if (line.size() > kDescriptionColumn && line[kDescriptionColumn - 1] == ' ' &&
                line[kDescriptionColumn - 2] == ' ')
                entry.description.push_back(Trimmed(line.substr(kDescriptionColumn)));
            else
                entry.synopsis = Trimmed(line);
            usage.entries.push_back(entry);
        } else {
            usage.notes.push_back(line);
        }
    }
    return usage;
}

// The first word of the synopsis, or the whole of it when there is no space.
std::string CommandOf(const Entry& entry) {
    return entry.synopsis.substr(0, entry.synopsis.find(' '));
}

// Text as troff prints it literally: backslashes and minus signs escaped, no request at a line's
// start.
std::string Roff(const std::string& text) {
    std::string out;
    for (const char c : text) {
        if (c == '\\')
            out += "\\e";
        else if (c == '-')
            out += "\\-";
        else
            out += c;
    }
    // Looks at the start of the text alone, so `text` has to be a single line. The zero-width \&
    // turns ".cds" into "\&.cds", which troff prints as text instead of running it as a request.
    if (!out.empty() && (out[0] == '.' || out[0] == '\'')) out.insert(0, "\\&");
    return out;
}

std::string Joined(const std::vector<std::string>& lines) {
    std::string text;
    for (const std::string& line : lines) text += (text.empty() ? "" : " ") + line;
    return text;
}

// A command may have several entries, and one with an example is enough. The comparison goes one
// way: an entry for a name outside the command table is not reported.
int Check(const Usage& usage) {
    std::set<std::string> described;
    for (const Entry& entry : usage.entries)
        if (!entry.examples.empty()) described.insert(CommandOf(entry));
    int missing = 0;
    for (const std::string& name : cdstool::CommandNames()) {
        if (described.count(name)) continue;
        std::cerr << "cdstool's usage text gives no entry with an example for '" << name << "'\n";
        ++missing;
    }
    return missing == 0 ? 0 : 1;
}

void Write(const Usage& usage, std::ostream& out) {
    out << ".TH CDSTOOL 1 \"\" \"Zemboria\" \"User Commands\"\n"
           ".nh\n.ad l\n"
           ".SH NAME\n"
           "cdstool \\- inspect, change and convert Zemboria collection files\n"
           ".SH SYNOPSIS\n"
           ".B cdstool\n"
           ".I COMMAND\n"
           ".RI [ ARGUMENT ...]\n"
           ".SH DESCRIPTION\n"
           ".B cdstool\n"
           "works on a collection file of the editor\n"
           ".BR zemboria (1)\n"
           "from the shell, with the same rules and messages as the editor's record store:\n"
           "key order, no two records with the same key, keys of at most 40 characters.\n"
           "It finds its data engine MIDAS.DLL the way the editor does.\n"
           "Put \\fB\\-\\-\\fR before a key that begins with \\fB\\-\\fR.\n"
           ".SH COMMANDS\n";
    for (const Entry& entry : usage.entries) {
        // The full stop is added here, so descriptions in the usage text go without one. They are
        // joined before escaping, so that a continuation line cannot start a request.
        out << ".TP\n.B " << Roff(entry.synopsis) << "\n"
            << Roff(Joined(entry.description)) << ".\n";
        for (const std::string& example : entry.examples)
            out << ".br\nExample:\n.B " << Roff(example) << "\n";
    }
    out << ".SH NOTES\n";
    for (const std::string& note : usage.notes) out << Roff(note) << "\n";
    out << ".SH SEE ALSO\n.BR zemboria (1),\n.BR serverpath (1)\n";
}

}  // namespace

// Exits with 0 when done, 1 when the check or the output failed, and 2 for arguments it does not
// know.
int main(int argc, char** argv) {
    const Usage usage = Parse(cdstool::kUsage);
    if (argc == 2 && std::string(argv[1]) == "--check") return Check(usage);
    if (argc != 1) {
        std::cerr << "usage: cdstool_manpage [--check]\n";
        return 2;
    }
    Write(usage, std::cout);
    return std::cout ? 0 : 1;
}
