#include "CommandLine.h"

#include <map>

namespace cdstool {

const char* const kUsage =
    "usage: cdstool COMMAND ...\n"
    "  new FILE                         create an empty collection in FILE\n"
    "  info FILE                        form, fields and record count\n"
    "  keys FILE                        every key in key order\n"
    "  find FILE TEXT                   the first key that begins with TEXT (any case)\n"
    "  add FILE KEY [--rtf F] [--picture F]\n"
    "                                   add a record (F for --picture: a BMP file)\n"
    "  set FILE KEY [--key NEW] [--rtf F] [--picture F | --no-picture]\n"
    "                                   change the record whose key is exactly KEY\n"
    "  delete FILE KEY                  delete the record whose key is exactly KEY\n"
    "  empty FILE                       delete every record\n"
    "  get FILE KEY (--rtf | --picture | --text)\n"
    "                                   write the description (RTF or plain text) or the\n"
    "                                   picture (BMP) to standard output\n"
    "  convert IN OUT                   save IN as OUT (XML form when OUT ends in .xml)\n"
    "  report FILE KIND OUT.pdf         write the report KIND (keys, entries or pictures)\n"
    "                                   as a PDF file\n"
    "  backups FILE                     the backups of FILE, newest first\n"
    "  restore FILE BACKUP              put BACKUP back as FILE (FILE is kept first)\n"
    "Keys and texts are UTF-8. Exit status: 0 done, 1 failed, 2 wrong usage.\n";

namespace {

struct Shape {
    Command command;
    size_t positionals;
};

const std::map<std::string, Shape> kCommands = {
    {"new", {Command::New, 1}},         {"info", {Command::Info, 1}},
    {"keys", {Command::Keys, 1}},       {"find", {Command::Find, 2}},
    {"add", {Command::Add, 2}},         {"set", {Command::Set, 2}},
    {"delete", {Command::Delete, 2}},   {"empty", {Command::Empty, 1}},
    {"get", {Command::Get, 2}},         {"convert", {Command::Convert, 2}},
    {"report", {Command::Report, 3}},   {"backups", {Command::Backups, 1}},
    {"restore", {Command::Restore, 2}},
};

bool Allows(Command command, const std::string& option) {
    switch (command) {
        case Command::Add:
            return option == "--rtf" || option == "--picture";
        case Command::Set:
            return option == "--key" || option == "--rtf" || option == "--picture" ||
                   option == "--no-picture";
        case Command::Get:
            return option == "--rtf" || option == "--picture" || option == "--text";
        default:
            return false;
    }
}

bool TakesValue(const std::string& option, Command command) {
    return command != Command::Get && option != "--no-picture";
}

void SetOnce(std::optional<std::string>& slot, const std::string& option, std::string value) {
    if (slot) throw UsageError(option + " given twice");
    slot = std::move(value);
}

}  // namespace

Request ParseCommandLine(const std::vector<std::string>& args) {
    Request request;
    if (args.empty()) throw UsageError("no command");
    if (args.size() == 1 && (args[0] == "--help" || args[0] == "-h" || args[0] == "help"))
        return request;
    const auto shape = kCommands.find(args[0]);
    if (shape == kCommands.end()) throw UsageError("unknown command '" + args[0] + "'");
    request.command = shape->second.command;

    std::vector<std::string> positionals;
    int getModes = 0;
    bool literal = false;  // after "--" everything is a positional (keys may begin with "-")
    for (size_t i = 1; i < args.size(); ++i) {
        const std::string& arg = args[i];
        if (literal || arg.size() < 2 || arg[0] != '-') {
            positionals.push_back(arg);
            continue;
        }
        if (arg == "--") {
            literal = true;
            continue;
        }
        if (!Allows(request.command, arg))
            throw UsageError("option " + arg + " is not known to " + args[0]);
        if (!TakesValue(arg, request.command)) {
            if (arg == "--no-picture") {
                if (request.noPicture) throw UsageError(arg + " given twice");
                request.noPicture = true;
            } else {
                ++getModes;
                request.get = arg == "--rtf"       ? GetWhat::Rtf
                              : arg == "--picture" ? GetWhat::Picture
                                                   : GetWhat::Text;
            }
            continue;
        }
        if (i + 1 >= args.size()) throw UsageError(arg + " needs a value");
        const std::string value = args[++i];
        if (arg == "--key") SetOnce(request.newKey, arg, value);
        if (arg == "--rtf") SetOnce(request.rtfFile, arg, value);
        if (arg == "--picture") SetOnce(request.pictureFile, arg, value);
    }
    if (positionals.size() != shape->second.positionals)
        throw UsageError(args[0] + " takes " + std::to_string(shape->second.positionals) +
                         " argument(s)");
    if (request.command == Command::Get && getModes != 1)
        throw UsageError("get needs exactly one of --rtf, --picture, --text");
    if (request.noPicture && request.pictureFile)
        throw UsageError("--picture and --no-picture exclude each other");
    request.file = positionals[0];
    if (positionals.size() > 1) request.target = positionals[1];
    if (request.command == Command::Report) {
        static const std::map<std::string, ReportKind> kKinds = {
            {"keys", ReportKind::Keys},
            {"entries", ReportKind::Entries},
            {"pictures", ReportKind::Pictures}};
        const auto kind = kKinds.find(request.target);
        if (kind == kKinds.end())
            throw UsageError("unknown report '" + request.target + "' (keys, entries or pictures)");
        request.report = kind->second;
        request.output = positionals[2];
    }
    return request;
}

}  // namespace cdstool
