#include "RawSide.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <stdexcept>
#include <utility>

namespace bench {

namespace {

[[noreturn]] void fail(const std::string& what, const std::string& path) {
    throw std::runtime_error(what + " " + path + ": " + std::strerror(errno));
}

class Fd {
  public:
    explicit Fd(int fd) : fd_(fd) {}
    ~Fd() {
        if (fd_ >= 0) ::close(fd_);
    }
    Fd(const Fd&) = delete;
    Fd& operator=(const Fd&) = delete;
    int get() const { return fd_; }
    int release() { return std::exchange(fd_, -1); }

  private:
    int fd_;
};

void readAll(int fd, const std::string& path, char* to, size_t size) {
    size_t done = 0;
    while (done < size) {
        const ssize_t n = ::read(fd, to + done, size - done);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) fail("cannot read", path);
        if (n == 0) fail("short read of", path);
        done += static_cast<size_t>(n);
    }
}

}  // namespace

RawBuffer rawRead(const std::string& path) {
    Fd fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC));
    if (fd.get() < 0) fail("cannot open", path);
    struct stat info {};
    if (::fstat(fd.get(), &info) != 0) fail("cannot stat", path);
    RawBuffer buffer{std::unique_ptr<char[]>(new char[static_cast<size_t>(info.st_size)]),
                     static_cast<size_t>(info.st_size)};
    readAll(fd.get(), path, buffer.data.get(), buffer.size);
    return buffer;
}

RawBuffer touchedBuffer(size_t size) {
    RawBuffer buffer{std::unique_ptr<char[]>(new char[size]), size};
    std::memset(buffer.data.get(), 1, size);
    return buffer;
}

void rawReadInto(const std::string& path, RawBuffer& buffer) {
    Fd fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC));
    if (fd.get() < 0) fail("cannot open", path);
    struct stat info {};
    if (::fstat(fd.get(), &info) != 0) fail("cannot stat", path);
    if (static_cast<size_t>(info.st_size) > buffer.size) fail("buffer too small for", path);
    readAll(fd.get(), path, buffer.data.get(), static_cast<size_t>(info.st_size));
}

void rawWrite(const std::string& path, const char* data, size_t size, bool sync) {
    Fd fd(::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644));
    if (fd.get() < 0) fail("cannot create", path);
    size_t done = 0;
    while (done < size) {
        const ssize_t n = ::write(fd.get(), data + done, size - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) fail("cannot write", path);
        done += static_cast<size_t>(n);
    }
    if (sync && ::fsync(fd.get()) != 0) fail("cannot sync", path);
    if (::close(fd.release()) != 0) fail("cannot close", path);
}

}  // namespace bench
