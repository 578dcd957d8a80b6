// What cdstool's writing commands share: they refuse a file that an editor holds, and keep the
// version they replace as a dated backup, as the editor does.
#pragma once

#include <ostream>
#include <stdexcept>
#include <string>

#include "backups/Keeper.h"

namespace db {
class ClientDataSet;
}  // namespace db

namespace cdstool {

// The message of a writing command refused because an editor holds its file.
class FileInUse : public std::runtime_error {
  public:
    explicit FileInUse(const std::string& file);
};

// Every writing command calls this before it reads or changes anything: FileInUse when an
// editor holds `file` (its lock, see files/FileLock.h).
void RefuseIfOpenInEditor(const std::string& file);

// The user's backups: $XDG_DATA_HOME/zemboria/backups/, by default ~/.local/share/...
std::string BackupRoot();

// Saves `store` over `file` after `keeper` has kept what is there (`keeper` has seen the file as
// loaded, if it was). When another writer changed the file meanwhile, says on `err` where that
// version is kept.
void SaveKeeping(db::ClientDataSet& store, const std::string& file, backups::Keeper& keeper,
                 bool emptying, std::ostream& err);

}  // namespace cdstool
