// An advisory lock that tells our other programs a collection file is open in an editor.
//
// It is an open-file-description lock (F_OFD_SETLK), held through a descriptor of the file
// itself: it ends with the descriptor, so a crash leaves nothing behind, and it stays on the file
// (the inode) it was taken on. A save that renames a new file into place therefore has to take
// it again on the new file. Every holder takes a shared lock, so two editors may both hold one;
// writers that respect it ask LockedElsewhere before they replace the file.
#pragma once

#include <string>

#include "files/Descriptor.h"

namespace files {

class FileLock {
  public:
    FileLock() = default;

    // Takes the lock on the regular file `path` names (a link followed). An empty lock when the
    // file is missing, not a regular file or may not be read: there is then nothing to hold.
    static FileLock Hold(const std::string& path);

    bool held() const { return fd_.valid(); }
    // Closing the description releases its lock.
    void Release() { fd_.Close(); }

  private:
    explicit FileLock(Descriptor fd) : fd_(std::move(fd)) {}
    Descriptor fd_;
};

// True when a lock taken through another open file description is held on the file `path`
// names: an editor has it open. Missing or unreadable files are not locked.
bool LockedElsewhere(const std::string& path);

}  // namespace files
