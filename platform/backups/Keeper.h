// What a save of one collection file keeps before it replaces the file, for a program that holds
// the file between saves (the editor) or for one save (cdstool).
//
// The program tells the keeper which file it loaded or saved (Seen). Before the next save over
// that file the keeper checks that the file on disk is still that one; if another writer has
// replaced or changed it, that version is kept as a backup whatever the last backup's age. A
// backup is also forced before emptying and before a save that leaves fewer than half the
// records; otherwise one is kept at most every ten minutes (BackupStore).
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "BackupStore.h"
#include "files/FileIdentity.h"

namespace backups {

class Keeper {
  public:
    // No store: nothing is kept (a program without a data folder); the checks still run.
    explicit Keeper(BackupStore* store) : store_(store) {}

    // `file` is now as the program loaded or saved it, with `records` records (-1: not known,
    // as after a load that failed). A missing file is remembered as missing.
    void Seen(const std::string& file, int64_t records);
    void Forget();

    struct Kept {
        std::optional<std::string> backup;  // the backup made, if any
        bool outsideChange = false;         // another writer had changed the file
        bool routine = false;               // kept only because one was due
    };
    // Before a save over `file` that leaves `recordsAfter` records; `emptying` for the command
    // that empties the collection. std::runtime_error ("Cannot keep a backup of %s before
    // replacing it: <reason>") when a forced backup cannot be made: the save must not go on.
    // A routine backup that fails is skipped.
    Kept BeforeSave(const std::string& file, int64_t recordsAfter, bool emptying);
    // After the save went through: drops a routine backup that holds what the file holds again,
    // prunes the backups, and remembers the new file as seen.
    void AfterSave(const std::string& file, const Kept& kept, int64_t records);
    // After a save that failed: the file is as it was, so the backup made for it goes.
    void SaveFailed(const Kept& kept);

  private:
    bool IsSeen(const std::string& file) const;

    BackupStore* store_;
    std::string seenFile_;  // full name; empty: none
    std::optional<files::FileIdentity> identity_;
    int64_t records_ = -1;
};

// The full name a file is known by (links and dots resolved, also for a file not yet made).
std::string FullNameOf(const std::string& file);

}  // namespace backups
