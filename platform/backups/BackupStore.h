// The dated backups of collection files: one folder per collection file under a root
// ($XDG_DATA_HOME/zemboria/backups/ for the programs), holding "<name>-<UTC time>.<ext>" copies,
// each a normal collection file.
//
// Keep makes a backup of what a file holds now, before a save replaces it; at most one per file
// every ten minutes unless forced. Prune applies the retention rule (Retention.h).
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "Retention.h"

namespace backups {

struct Backup {
    std::string path;
    int64_t time = 0;  // seconds since the epoch, from the name
    int sequence = 1;  // 2, 3... for more than one in a second
    uint64_t size = 0;
};

class BackupStore {
  public:
    using Clock = std::function<int64_t()>;  // seconds since the epoch
    static constexpr int64_t kRoutineInterval = 10 * 60;

    // `root` may not exist yet; it is made at the first backup.
    explicit BackupStore(std::string root, Clock clock = SystemClock);

    static int64_t SystemClock();

    // The folder of `file`'s backups: its name and a hash of its full name, so that collections
    // of one name in different folders keep apart.
    std::string FolderFor(const std::string& file) const;
    // Newest first; empty when there are none.
    std::vector<Backup> List(const std::string& file) const;

    // Keeps what `file` holds now, when it is a regular file that is not empty and, unless
    // `forced`, no backup of it is younger than ten minutes. The path of the backup, or nullopt
    // when none was due. std::system_error with the system's reason when one was due and could
    // not be made.
    std::optional<std::string> Keep(const std::string& file, bool forced);
    // Removes a backup just made that turned out to hold what the file holds again.
    void DiscardIfSame(const std::string& backup, const std::string& file);
    // Removes what the retention rule no longer keeps, against `file`'s present size.
    void Prune(const std::string& file);

    RetentionRule rule;

  private:
    std::string root_;
    Clock clock_;
};

// True when the two files hold the same bytes (both readable regular files).
bool SameContent(const std::string& a, const std::string& b);

}  // namespace backups
