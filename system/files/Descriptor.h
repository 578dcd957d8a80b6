// An open file descriptor that closes itself, and the one way the programs open a file that must
// be a regular file.
#pragma once

#include <sys/stat.h>

#include <string>
#include <utility>

namespace files {

class Descriptor {
  public:
    Descriptor() = default;
    explicit Descriptor(int fd) : fd_(fd) {}
    ~Descriptor() { Close(); }
    Descriptor(Descriptor&& other) noexcept : fd_(std::exchange(other.fd_, -1)) {}
    Descriptor& operator=(Descriptor&& other) noexcept {
        if (this != &other) {
            Close();
            fd_ = std::exchange(other.fd_, -1);
        }
        return *this;
    }
    Descriptor(const Descriptor&) = delete;
    Descriptor& operator=(const Descriptor&) = delete;

    int get() const { return fd_; }
    bool valid() const { return fd_ >= 0; }
    // The descriptor, no longer closed by this object.
    int release() { return std::exchange(fd_, -1); }
    // Closes now; whether the close succeeded (true when there was nothing to close).
    bool Close();

  private:
    int fd_ = -1;
};

// Opens `path` with `flags` (plus O_NONBLOCK and O_CLOEXEC: a named pipe planted under the name
// must not hang the open) and keeps it only when it is a regular file, so that neither a pipe nor
// a device (/dev/zero) is ever read. `status`, when given, gets the file's status. Invalid, with
// errno set (EINVAL for anything but a regular file), when it cannot be had.
Descriptor OpenRegularFile(const std::string& path, int flags, struct stat* status = nullptr);

}  // namespace files
