// Replaces a file whole or not at all. The bytes go to a temporary file in the target's folder,
// which is flushed to disk and renamed over the target, keeping the target's permissions. Where
// the folder is not writable but the file is, the file is rewritten in place after its new size
// has been reserved on disk.
#pragma once

#include <cstddef>
#include <string>

namespace db {

class SafeFileWriter {
  public:
    // DbError CannotCreateFile "Cannot create file <name>" for an empty name, a folder, a missing
    // folder, or a file that may not be written (no write permission bit counts as read-only even
    // for a user who could override it).
    explicit SafeFileWriter(std::string fileName);
    ~SafeFileWriter();  // abandons an uncommitted write: the target stays as it was
    SafeFileWriter(const SafeFileWriter&) = delete;
    SafeFileWriter& operator=(const SafeFileWriter&) = delete;

    // False when the bytes could not be taken; the reason is kept for Commit's error.
    bool Write(const void* data, size_t size);
    // Makes the new content the file's. DbError WriteFailed when any write failed or the content
    // could not be flushed; the target is then left as it was (in place: as far as the system
    // allows) and no temporary file remains.
    void Commit();

  private:
    void Abandon();
    [[noreturn]] void Fail(int error);

    std::string name_;     // as the caller gave it, for messages
    std::string target_;   // the file actually replaced (links resolved)
    std::string temp_;     // empty when writing in place
    std::string pending_;  // in place: the whole content, written at Commit
    int fd_ = -1;
    int error_ = 0;
    bool committed_ = false;
};

}  // namespace db
