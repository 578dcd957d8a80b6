#include "FileLock.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <utility>

namespace files {
namespace {

// O_NONBLOCK: a FIFO planted under the name must not hang the open.
int OpenRegular(const std::string& path) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) return -1;
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        return -1;
    }
    return fd;
}

struct flock WholeFile(short type) {
    struct flock lock {};
    lock.l_type = type;
    lock.l_whence = SEEK_SET;
    lock.l_start = 0;
    lock.l_len = 0;
    return lock;
}

}  // namespace

FileLock::~FileLock() {
    Release();
}

FileLock::FileLock(FileLock&& other) noexcept : fd_(std::exchange(other.fd_, -1)) {}

FileLock& FileLock::operator=(FileLock&& other) noexcept {
    if (this != &other) {
        Release();
        fd_ = std::exchange(other.fd_, -1);
    }
    return *this;
}

FileLock FileLock::Hold(const std::string& path) {
    const int fd = OpenRegular(path);
    if (fd < 0) return {};
    struct flock lock = WholeFile(F_RDLCK);
    if (::fcntl(fd, F_OFD_SETLK, &lock) != 0) {
        // Only a writer's exclusive lock refuses ours; none of our programs takes one.
        ::close(fd);
        return {};
    }
    return FileLock(fd);
}

void FileLock::Release() {
    if (fd_ >= 0) ::close(fd_);  // closing the description releases its lock
    fd_ = -1;
}

bool LockedElsewhere(const std::string& path) {
    const int fd = OpenRegular(path);
    if (fd < 0) return false;
    // Asking for an exclusive lock finds any shared one held through another description.
    struct flock lock = WholeFile(F_WRLCK);
    const bool locked = ::fcntl(fd, F_OFD_GETLK, &lock) == 0 && lock.l_type != F_UNLCK;
    ::close(fd);
    return locked;
}

}  // namespace files
