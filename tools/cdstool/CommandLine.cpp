/*
 * Turns the words after the program name into one checked Request, or throws UsageError with the
 * reason. The command word picks a table entry that fixes how many plain arguments must follow; a
 * single pass then sorts the remaining words into plain arguments and options, asking per command
 * whether an option is allowed and whether it eats the next word. Rules that need the whole line,
 * such as counts, exclusions and required options, are checked after that pass, and only then are
 * the plain arguments handed out by position. No file is touched here, so a format or report kind
 * is judged by its spelling alone.
 */
#include "CommandLine.h"

#include <map>

namespace cdstool {

// The usage text is also the source of the manual page (ManPage.cpp): a command's line starts
// with two blanks, its description stands from column 36 on, and its example is a line of four
// blanks and "$ ".
const char* const kUsage =
    "usage: cdstool COMMAND ...\n"
    "  new FILE                         create an empty collection in FILE\n"
    "    $ cdstool new slovnik.cds\n"
    "  info FILE                        form, fields and record count\n"
    "    $ cdstool info slovnik.cds\n"
    "  keys FILE                        every key in key order\n"
    "    $ cdstool keys slovnik.cds\n"
    "  find FILE TEXT                   the first key that begins with TEXT (any case)\n"
    "    $ cdstool find slovnik.cds zi\n"
    "  add FILE KEY [--rtf F] [--picture F]\n"
    "                                   add a record (F for --picture: an image file in\n"
    "                                   any format Qt reads, stored as a bitmap)\n"
    "    $ cdstool add slovnik.cds Zirafa --rtf zirafa.rtf --picture zirafa.png\n"
    "  set FILE KEY [--key NEW] [--rtf F] [--picture F | --no-picture]\n"
    "                                   change the record whose key is exactly KEY\n"
    "    $ cdstool set slovnik.cds Zirafa --key Zebra --no-picture\n"
    "  delete FILE KEY                  delete the record whose key is exactly KEY\n"
    "    $ cdstool delete slovnik.cds Zebra\n"
    "  empty FILE                       delete every record\n"
    "    $ cdstool empty slovnik.cds\n"
    "  get FILE KEY (--rtf | --picture | --text)\n"
    "                                   write the description (RTF or plain text) or the\n"
    "                                   picture (BMP) to standard output\n"
    "    $ cdstool get slovnik.cds Zirafa --text\n"
    "  convert IN OUT                   save IN as OUT (XML form when OUT ends in .xml)\n"
    "    $ cdstool convert slovnik.cds slovnik.xml\n"
    "  report FILE KIND OUT.pdf         write the report KIND (keys, entries or pictures)\n"
    "                                   as a PDF file\n"
    "    $ cdstool report slovnik.cds keys klice.pdf\n"
    "  import FILE SOURCE [--format F] [--replace]\n"
    "                                   add the entries of SOURCE (F: tsv, csv, stardict or\n"
    "                                   folder; guessed from SOURCE); --replace replaces\n"
    "                                   entries with equal keys instead of skipping them\n"
    "    $ cdstool import slovnik.cds slova.tsv\n"
    "  export FILE OUT --format F       write the collection as F: html or markdown (a folder\n"
    "                                   OUT), tsv or csv (a file OUT)\n"
    "    $ cdstool export slovnik.cds web --format html\n"
    "  search FILE TEXT [--whole-word] [--match-case] [--ignore-accents] [--regex] [--keys]\n"
    "                                   every entry whose description (or key) matches: the\n"
    "                                   key, a tab and the line with the hit in [[ ]]\n"
    "    $ cdstool search slovnik.cds cesky --ignore-accents\n"
    "  backups FILE                     the backups of FILE, newest first\n"
    "    $ cdstool backups slovnik.cds\n"
    "  restore FILE BACKUP              put BACKUP back as FILE (FILE is kept first)\n"
    "    $ cdstool restore slovnik.cds \"$(cdstool backups slovnik.cds | head -n 1)\"\n"
    "Keys and texts are UTF-8. Exit status: 0 done, 1 failed, 2 wrong usage.\n";

namespace {

// What the parser must know of a command before it reads the rest of the line. positionals is an
// exact count, not a minimum, and leaves out the command word, the options and their values: "set
// FILE KEY --key NEW" has 2.
struct Shape {
    Command command;
    size_t positionals;
};

// Each count must be at least 1, as the parser reads the first positional without a further test,
// and report must keep 3 for its output name. Help has no entry because it is answered before the
// lookup.
const std::map<std::string, Shape> kCommands = {
    {"new", {Command::New, 1}},         {"info", {Command::Info, 1}},
    {"keys", {Command::Keys, 1}},       {"find", {Command::Find, 2}},
    {"add", {Command::Add, 2}},         {"set", {Command::Set, 2}},
    {"delete", {Command::Delete, 2}},   {"empty", {Command::Empty, 1}},
    {"get", {Command::Get, 2}},         {"convert", {Command::Convert, 2}},
    {"report", {Command::Report, 3}},   {"import", {Command::Import, 2}},
    {"export", {Command::Export, 2}},   {"search", {Command::Search, 2}},
    {"backups", {Command::Backups, 1}}, {"restore", {Command::Restore, 2}},
};

}  // namespace

std::vector<std::string> CommandNames() {
    std::vector<std::string> names;
    // The map is sorted by its keys, so the names come out in alphabetical order ("add",
    // "backups", ...), not in the order of the usage text. "help" is not among them.
    for (const auto& [name, shape] : kCommands) names.push_back(name);
    return names;
}

namespace {

// Decides by exact spelling, so "--pic" or "--rtf=F" is refused. A command that is missing from
// the switch takes no options at all.
bool Allows(Command command, const std::string& option) {
    switch (command) {
        case Command::Add:
            return option == "--rtf" || option == "--picture";
        case Command::Set:
            return option == "--key" || option == "--rtf" || option == "--picture" ||
                   option == "--no-picture";
        case Command::Get:
            return option == "--rtf" || option == "--picture" || option == "--text";
        case Command::Import:
            return option == "--format" || option == "--replace";
        case Command::Export:
            return option == "--format";
        case Command::Search:
            return option == "--whole-word" || option == "--match-case" ||
                   option == "--ignore-accents" || option == "--regex" || option == "--keys";
        default:
            return false;
    }
}

// The command matters as well as the option: "--picture" is followed by a file name for add and
// set, but is a bare choice for get. Ask only after Allows has said yes, since an option unknown
// to add, for example, would come back as true here.
bool TakesValue(const std::string& option, Command command) {
    if (command == Command::Import || command == Command::Export) return option == "--format";
    // A new command falls under this line and has its options read with a value, so one with bare
    // switches has to be named here too.
    return command != Command::Get && command != Command::Search && option != "--no-picture";
}

// The switches of import and search, each allowed once.
bool* SwitchOf(Request& request, const std::string& option) {
    if (option == "--replace") return &request.replace;
    if (option == "--whole-word") return &request.wholeWord;
    if (option == "--match-case") return &request.matchCase;
    if (option == "--ignore-accents") return &request.ignoreAccents;
    if (option == "--regex") return &request.regex;
    if (option == "--keys") return &request.keys;
    // Null sends the caller on to the other options without a value: "--no-picture" and the three
    // choices of get.
    return nullptr;
}

// An empty value still fills the slot, so after --key "" a second --key is refused like any other
// repeat.
void SetOnce(std::optional<std::string>& slot, const std::string& option, std::string value) {
    if (slot) throw UsageError(option + " given twice");
    slot = std::move(value);
}

}  // namespace

Request ParseCommandLine(const std::vector<std::string>& args) {
    Request request;
    if (args.empty()) throw UsageError("no command");
    // Help is a request only when it stands alone; "help add" goes on to the lookup and fails as
    // an unknown command. The untouched Request already means Help.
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
        // The length test lets an empty word and a lone "-" through as positionals, and keeps
        // arg[0] from being read on an empty word. Options and positionals may be mixed in any
        // order.
        if (literal || arg.size() < 2 || arg[0] != '-') {
            positionals.push_back(arg);
            continue;
        }
        if (arg == "--") {
            literal = true;
            continue;
        }
        // Must come before TakesValue and the branches below, which rely on seeing only options
        // that fit the command.
        if (!Allows(request.command, arg))
            throw UsageError("option " + arg + " is not known to " + args[0]);
        if (!TakesValue(arg, request.command)) {
            if (bool* flag = SwitchOf(request, arg)) {
                if (*flag) throw UsageError(arg + " given twice");
                *flag = true;
            } else if (arg == "--no-picture") {
                if (request.noPicture) throw UsageError(arg + " given twice");
                request.noPicture = true;
            } else {
                // Only get's choices reach this branch. They are counted rather than refused at
                // once, so "--rtf --text" and "--rtf --rtf" both end at 2 and fail the check after
                // the loop.
                ++getModes;
                request.get = arg == "--rtf"       ? GetWhat::Rtf
                              : arg == "--picture" ? GetWhat::Picture
                                                   : GetWhat::Text;
            }
            continue;
        }
        if (i + 1 >= args.size()) throw UsageError(arg + " needs a value");
        // The next word is taken as it is, even if it begins with "-", and the index moves past
        // it. In "set F K --key -x --no-picture" the words at 3 and 4 become the new key "-x", and
        // the loop goes on at 5.
        const std::string value = args[++i];
        // At most one of these four matches. An option with a value that has no line here would be
        // read and silently dropped.
        if (arg == "--key") SetOnce(request.newKey, arg, value);
        if (arg == "--rtf") SetOnce(request.rtfFile, arg, value);
        if (arg == "--picture") SetOnce(request.pictureFile, arg, value);
        if (arg == "--format") SetOnce(request.format, arg, value);
    }
    // The indexing of positionals further down depends on this check.
    if (positionals.size() != shape->second.positionals)
        throw UsageError(args[0] + " takes " + std::to_string(shape->second.positionals) +
                         " argument(s)");
    if (request.command == Command::Get && getModes != 1)
        throw UsageError("get needs exactly one of --rtf, --picture, --text");
    if (request.noPicture && request.pictureFile)
        throw UsageError("--picture and --no-picture exclude each other");
    // Import may leave the format out, and the slot then stays empty for the importer to guess
    // from SOURCE.
    if (request.command == Command::Export && !request.format)
        throw UsageError("export needs --format (html, markdown, tsv or csv)");
    // tsv and csv serve both directions, the rest only one: "import ... --format html" is refused
    // with the list of import's formats. The match is case-sensitive, so "CSV" fails.
    if (request.format) {
        const bool import = request.command == Command::Import;
        const std::string& f = *request.format;
        if (!(f == "tsv" || f == "csv" ||
              (import ? f == "stardict" || f == "folder" : f == "html" || f == "markdown")))
            throw UsageError(
                "unknown format '" + f + "' (" +
                (import ? "tsv, csv, stardict or folder" : "html, markdown, tsv or csv") + ")");
    }
    request.file = positionals[0];
    // The meaning of the second argument depends on the command; for report it is the KIND, looked
    // up just below.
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
