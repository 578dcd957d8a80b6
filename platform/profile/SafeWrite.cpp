/*
 * Writes new content to a temporary sibling, syncs it and renames it over the target. SafeWrite
 * checks the target's type and permission bits first and turns to WriteInPlace only for an
 * existing file whose folder refuses a new one. Both routes write through WriteAll.
 */
#include "profile/SafeWrite.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <string>

namespace profile {
namespace {

// pwrite may take fewer bytes than asked: if 4 of 10 are written, the remaining 6 go to offset +
// 4.
bool WriteAll(int fd, std::string_view content, off_t offset) {
    while (!content.empty()) {
        const ssize_t n = pwrite(fd, content.data(), content.size(), offset);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        content.remove_prefix(static_cast<std::size_t>(n));
        offset += n;
    }
    return true;
}

// The mask can only be read by setting it, so it is put back at once; 022 gives 0644.
mode_t DefaultMode() {
    const mode_t mask = umask(0);
    umask(mask);
    return 0666 & ~mask;
}

void SyncFolder(const std::filesystem::path& folder) {
    const int fd = open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return;
    fsync(fd);
    close(fd);
}

bool WriteInPlace(const std::filesystem::path& target, std::string_view content) {
    const int fd = open(target.c_str(), O_WRONLY | O_CLOEXEC);
    if (fd < 0) return false;
    const off_t size = static_cast<off_t>(content.size());
    // posix_fallocate rejects a zero length, hence the size test, and never shrinks a file, so
    // ftruncate cuts the old tail: 300 bytes written over 500 drop the last 200.
    const bool ok = (size == 0 || posix_fallocate(fd, 0, size) == 0) && WriteAll(fd, content, 0) &&
                    ftruncate(fd, size) == 0 && fsync(fd) == 0;
    return close(fd) == 0 && ok;
}

}  // namespace

bool SafeWrite(const std::filesystem::path& target, std::string_view content) {
    struct stat st {};
    const bool exists = stat(target.c_str(), &st) == 0;
    if (exists && (!S_ISREG(st.st_mode) || (st.st_mode & 0222) == 0)) return false;
    if (!exists && errno != ENOENT) return false;

    const std::filesystem::path folder =
        target.has_parent_path() ? target.parent_path() : std::filesystem::path(".");
    std::string temp = target.string() + ".XXXXXX";
    const int fd = mkstemp(temp.data());
    if (fd < 0) {
        const bool folderLocked = errno == EACCES || errno == EPERM || errno == EROFS;
        return exists && folderLocked && WriteInPlace(target, content);
    }
    bool ok = WriteAll(fd, content, 0);
    if (exists) {
        ok = ok && fchmod(fd, st.st_mode & 07777) == 0;
        if (fchown(fd, st.st_uid, st.st_gid) != 0) {
            // another owner cannot be kept by an ordinary user; the content still goes in
        }
    } else {
        ok = ok && fchmod(fd, DefaultMode()) == 0;
    }
    ok = ok && fsync(fd) == 0;
    // close stands first so that the descriptor is released after a failed step too.
    ok = close(fd) == 0 && ok;
    if (ok && rename(temp.c_str(), target.c_str()) == 0) {
        SyncFolder(folder);
        return true;
    }
    unlink(temp.c_str());
    return false;
}

}  // namespace profile
