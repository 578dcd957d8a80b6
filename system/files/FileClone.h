// Keeps a file's present content under another name before the file is replaced: a hard link
// (the old inode then lives on in the copy alone, at no cost), a reflink (FICLONE: shared blocks
// until one side changes) or a plain copy. The new name never follows a link and never replaces
// a file: it must be free.
#pragma once

#include <string>
#include <system_error>

namespace files {

enum class CloneKind { Link, Reflink, Copy };

// Makes `target` (which must not exist) hold what `source` holds now, flushed to disk. A hard
// link only with `mayLink`: never where the source will be rewritten in place, which would
// change the link too. std::system_error with the system's reason on failure; nothing is left
// under `target` then.
CloneKind CloneFile(const std::string& source, const std::string& target, bool mayLink);

// Copies `source` to the first free name of "<base>.bak", "<base>.2.bak", "<base>.3.bak"...
// and returns it; std::system_error as above.
std::string CopyToFreeName(const std::string& source, const std::string& base);

// Whether a save of `path` renames a new file into place (its folder may be written) rather
// than rewriting the file itself.
bool ReplacedByRename(const std::string& path);

}  // namespace files
