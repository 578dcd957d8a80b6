// The command line of cdstool, parsed into one request. Wrong usage raises UsageError, which the
// program answers with the usage text and exit status 2.
#pragma once

#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

namespace cdstool {

class UsageError : public std::runtime_error {
  public:
    using std::runtime_error::runtime_error;
};

enum class Command {
    Help,
    New,
    Info,
    Keys,
    Find,
    Add,
    Set,
    Delete,
    Empty,
    Get,
    Convert,
    Report,
    Import,
    Export,
    Search,
    Backups,
    Restore
};
enum class ReportKind { Keys, Entries, Pictures };
enum class GetWhat { Rtf, Picture, Text };

struct Request {
    Command command = Command::Help;
    std::string file;                        // FILE, or IN for convert
    std::string target;                      // KEY, TEXT, OUT for convert, BACKUP for restore
    std::optional<std::string> newKey;       // set --key
    std::optional<std::string> rtfFile;      // add/set --rtf
    std::optional<std::string> pictureFile;  // add/set --picture
    bool noPicture = false;                  // set --no-picture
    GetWhat get = GetWhat::Rtf;
    ReportKind report = ReportKind::Keys;  // report KIND
    std::string output;                    // report OUT.pdf
    std::optional<std::string> format;     // import/export --format
    bool replace = false;                  // import --replace
    bool wholeWord = false;                // search --whole-word
    bool matchCase = false;                // search --match-case
    bool ignoreAccents = false;            // search --ignore-accents
    bool regex = false;                    // search --regex
    bool keys = false;                     // search --keys
};

Request ParseCommandLine(const std::vector<std::string>& args);  // without the program name

extern const char* const kUsage;

// The names of the commands, as the command line takes them.
std::vector<std::string> CommandNames();

}  // namespace cdstool
