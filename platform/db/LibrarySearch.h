// The folders in which the system's dynamic loader looks for a library given by a bare name, in
// its order, so that the engine can be loaded by its full path instead of by a bare name.
//
// The order: the entries of LD_LIBRARY_PATH (unless the program runs with raised privileges,
// when the loader ignores it too), then the folders of the loader's configuration
// (/etc/ld.so.conf and the files it includes, which the loader's cache is built from), then the
// built-in folders. Empty and relative entries are left out: the loader would take them as the
// current folder or a folder under it, which is never a place to load code from.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace db {

// `libraryPath`: the value of LD_LIBRARY_PATH (entries separated by ":" or ";"); `config`: the
// loader's configuration file. Each folder appears once, at its first place.
std::vector<std::string> LibrarySearchFolders(std::string_view libraryPath,
                                              const std::string& config = "/etc/ld.so.conf");

// The same for this process: its LD_LIBRARY_PATH, as the loader honours it.
std::vector<std::string> LibrarySearchFolders();

}  // namespace db
