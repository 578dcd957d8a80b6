// The journal on disk: where it lives, what its base is, and one open journal that takes the
// changes as they are made. Each Append reaches the disk (fdatasync) before it returns. An open
// journal holds an open-file-description lock, so a second window of the editor on the same
// collection sees that the journal is in use and not left behind by a run that ended abnormally.
#pragma once

#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>

#include "Journal.h"

namespace db::journal {

// A journal that cannot be written (a full disk, a folder that may not be written); `error()` is
// the errno.
class JournalError : public std::runtime_error {
  public:
    JournalError(const std::string& what, int error) : std::runtime_error(what), error_(error) {}
    int error() const { return error_; }

  private:
    int error_;
};

// The journal beside the collection file: ".<name>.zbj" in its folder.
std::string BesidePath(const std::string& collection);
// The journal under `stateDir` (the editor's folder under XDG_STATE_HOME), for a collection in a
// folder that may not be written: named by a hash of the collection's full name and its name.
std::string StatePath(const std::string& collection, const std::string& stateDir);
// Whether the folder of `collection` may be written by us.
bool FolderWritable(const std::string& collection);

// The base of a journal for `collection` as it is on disk now; `records` and `fields` describe
// the collection as loaded. The content hash covers the first and last MiB of the file.
Base BaseOf(const std::string& collection, int64_t records, std::string fields);

// Renames `journal` to "<journal>.<why>-<date and time>" and returns that name.
std::string KeepAside(const std::string& journal, std::string_view why);

class JournalFile {
  public:
    // Creates or replaces the journal `path` with one that holds no change (written beside it,
    // flushed, renamed over it) and keeps it open for appending. Creates the folder if needed.
    static JournalFile Create(const std::string& path, const Base& base);
    // Opens an existing journal: nullopt when there is none; JournalError "busy" (EWOULDBLOCK)
    // when another open journal holds it.
    static std::optional<JournalFile> OpenExisting(const std::string& path);

    JournalFile(JournalFile&& other) noexcept;
    JournalFile& operator=(JournalFile&& other) noexcept;
    JournalFile(const JournalFile&) = delete;
    JournalFile& operator=(const JournalFile&) = delete;
    ~JournalFile();

    const std::string& Path() const { return path_; }
    // The whole journal as it is on disk (for an existing one).
    std::string ReadAll() const;
    // Drops everything after `length` (a torn last record) and appends from there.
    void ContinueAt(uint64_t length);
    // Appends one change and flushes it to disk. On failure the journal is cut back to what it
    // held before and JournalError is thrown.
    void Append(const StoreChange& change);
    // Starts again from `base`, with no change (after a save).
    void Restart(const Base& base);
    // Closes and deletes the journal.
    void Remove();
    // Closes without deleting.
    void Close();

  private:
    JournalFile(std::string path, int fd, uint64_t length);

    std::string path_;
    int fd_ = -1;
    uint64_t length_ = 0;
};

}  // namespace db::journal
