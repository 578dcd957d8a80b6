#include "FileLock.h"

#include <fcntl.h>
#include <unistd.h>

namespace files {
namespace {

struct flock WholeFile(short type) {
    struct flock lock {};
    lock.l_type = type;
    lock.l_whence = SEEK_SET;
    lock.l_start = 0;
    lock.l_len = 0;
    return lock;
}

}  // namespace

FileLock FileLock::Hold(const std::string& path) {
    Descriptor fd = OpenRegularFile(path, O_RDONLY);
    struct flock lock = WholeFile(F_RDLCK);
    // Only a writer's exclusive lock refuses ours; none of our programs takes one.
    if (!fd.valid() || ::fcntl(fd.get(), F_OFD_SETLK, &lock) != 0) return {};
    return FileLock(std::move(fd));
}

bool LockedElsewhere(const std::string& path) {
    const Descriptor fd = OpenRegularFile(path, O_RDONLY);
    if (!fd.valid()) return false;
    // Asking for an exclusive lock finds any shared one held through another description.
    struct flock lock = WholeFile(F_WRLCK);
    return ::fcntl(fd.get(), F_OFD_GETLK, &lock) == 0 && lock.l_type != F_UNLCK;
}

}  // namespace files
