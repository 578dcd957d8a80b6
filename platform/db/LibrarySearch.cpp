/*
 * Collects folders from the path variable, the configuration files and a built-in list, in that
 * order. Everything goes through Add, which keeps the first mention of a folder, so the order of
 * the calls is the search order.
 */
#include "LibrarySearch.h"

#include <glob.h>
#include <sys/auxv.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>

namespace db {
namespace {

// The first file has depth 0 and files down to depth 8 are read, which ends a file that includes
// itself.
constexpr int kMaxIncludeDepth = 8;

// "/usr/lib/" and "/usr/lib" count as one folder, while "/" keeps its slash. Names are compared as
// text, so a link and its target both stay.
void Add(std::vector<std::string>& folders, std::string folder) {
    while (folder.size() > 1 && folder.back() == '/') folder.pop_back();
    if (folder.empty() || folder.front() != '/') return;
    if (std::find(folders.begin(), folders.end(), folder) == folders.end())
        folders.push_back(std::move(folder));
}

std::string Trim(const std::string& line) {
    const auto first = line.find_first_not_of(" \t\r");
    if (first == std::string::npos) return {};
    const auto last = line.find_last_not_of(" \t\r");
    return line.substr(first, last - first + 1);
}

// A configuration file: one folder a line, "include PATTERN" lines, "#" comments.
void ReadConfig(const std::string& file, std::vector<std::string>& folders, int depth) {
    if (depth > kMaxIncludeDepth) return;
    std::ifstream in(file);
    for (std::string line; std::getline(in, line);) {
        // Without a "#" find gives npos, and substr then keeps the whole line.
        line = Trim(line.substr(0, line.find('#')));
        // The blank is required, so a longer word that starts with "include" is not taken for the
        // directive.
        if (line.rfind("include", 0) == 0 && line.size() > 7 &&
            (line[7] == ' ' || line[7] == '\t')) {
            std::string pattern = Trim(line.substr(8));
            if (pattern.empty()) continue;
            if (pattern.front() != '/') {
                // Relative to the including file's folder, as the loader's tools take it.
                const auto slash = file.rfind('/');
                pattern = file.substr(0, slash == std::string::npos ? 0 : slash + 1) + pattern;
            }
            glob_t found{};
            if (::glob(pattern.c_str(), 0, nullptr, &found) == 0)
                for (size_t i = 0; i < found.gl_pathc; ++i)
                    ReadConfig(found.gl_pathv[i], folders, depth + 1);
            ::globfree(&found);
            continue;
        }
        // A line may hold several folders, separated by blanks, commas or colons.
        size_t at = 0;
        while (at < line.size()) {
            // "=" separates too: "/opt/a=libc6" yields "/opt/a", and Add drops "libc6" because it
            // is not absolute. It also drops the empty pieces between neighbouring separators.
            const auto end = line.find_first_of(" \t,:=", at);
            Add(folders, line.substr(at, end == std::string::npos ? std::string::npos : end - at));
            if (end == std::string::npos) break;
            at = end + 1;
        }
    }
}

}  // namespace

std::vector<std::string> LibrarySearchFolders(std::string_view libraryPath,
                                              const std::string& config) {
    std::vector<std::string> folders;
    size_t at = 0;
    // The "<=" lets an empty path or a trailing separator give one last empty entry, which Add
    // drops.
    while (at <= libraryPath.size()) {
        const auto end = libraryPath.find_first_of(":;", at);
        Add(folders, std::string(libraryPath.substr(
                         at, end == std::string_view::npos ? std::string_view::npos : end - at)));
        if (end == std::string_view::npos) break;
        at = end + 1;
    }
    // A file that cannot be opened yields no lines, so the built-in folders still follow.
    ReadConfig(config, folders, 0);
    for (const char* builtIn : {
#if defined(__x86_64__)
             "/lib/x86_64-linux-gnu", "/usr/lib/x86_64-linux-gnu",
#elif defined(__aarch64__)
             "/lib/aarch64-linux-gnu", "/usr/lib/aarch64-linux-gnu",
#endif
                 "/lib64", "/usr/lib64", "/lib", "/usr/lib"
         })
        Add(folders, builtIn);
    return folders;
}

std::vector<std::string> LibrarySearchFolders() {
    // AT_SECURE is nonzero when the program runs with raised privileges. An unset variable gives
    // null, which must not reach the string_view.
    const char* path = ::getauxval(AT_SECURE) ? nullptr : std::getenv("LD_LIBRARY_PATH");
    return LibrarySearchFolders(path ? path : "");
}

}  // namespace db
