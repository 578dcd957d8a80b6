/*
 * Closes a descriptor at most once, and checks a file's type on the open descriptor and not on its
 * name, so the file tested is the one returned.
 */
#include "files/Descriptor.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>

namespace files {

bool Descriptor::Close() {
    if (fd_ < 0) return true;
    return ::close(std::exchange(fd_, -1)) == 0;
}

Descriptor OpenRegularFile(const std::string& path, int flags, struct stat* status) {
    Descriptor fd(::open(path.c_str(), flags | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
    if (!fd.valid()) return fd;
    struct stat st {};
    const int error = ::fstat(fd.get(), &st) != 0 ? errno : S_ISREG(st.st_mode) ? 0 : EINVAL;
    if (error != 0) {
        fd.Close();
        // Close may change errno, so the reason is put back after it.
        errno = error;
        return fd;
    }
    if (status) *status = st;
    return fd;
}

}  // namespace files
