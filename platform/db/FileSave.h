// Writing a collection to a database file: the form its name asks for, the copy kept of a file
// that a load did not take, the atomic replacement and its errors.
#pragma once

#include <functional>
#include <string>
#include <string_view>

#include "ClientDataSet.h"
#include "midas/dsintf.h"

namespace db {

// The XML form when the name ends in ".xml" (any case), else the binary form.
midas::PacketForm FormForName(std::string_view fileName);

// What identifies a file however it is named (links, relative names): the name itself where it
// cannot be resolved.
std::string SameFileKey(const std::string& fileName);

// The key to remember for a file that a load did not take: "" unless it is a regular file that is
// not empty (nothing there to lose).
std::string UntakenFileKey(const std::string& fileName);

// Before a save over `fileName`: when `untaken` (a key of UntakenFileKey, or "") names it, copies
// it to "<name>.bak" (or, that name taken, "<name>.2.bak" and on). A planted link is not followed
// and the user's own ".bak" stays. DbError CannotCreateFile "Cannot keep a copy of %s before
// replacing it: ..." where no copy can be made.
void KeepUntakenFile(const std::string& fileName, const std::string& untaken);

// Writes `base`'s packet in the form of the name, replacing the file atomically (or in place
// where only the file may be written; see files/AtomicWriter.h). The engine's result when it
// refused to write the packet (the file is then as it was), else kOk. DbError CannotCreateFile
// "Cannot create file %s" when the file may not be created or replaced; WriteFailed "Cannot
// write file %s: ..." when the bytes do not all reach the disk, the old file left as it was.
// `failure` (tests) makes the writes fail as a failing disk would.
midas::Result SaveFile(midas::IDSBase& base, const std::string& fileName,
                       const std::function<void(const Progress&)>& progress,
                       const files::FailurePlan* failure);

}  // namespace db
