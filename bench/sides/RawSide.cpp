/*
 * Reads and writes whole files with plain system calls, as the baseline for the other sides. A
 * read goes either into a fresh buffer or into TouchedMemory, whose pages are written beforehand;
 * both use readAll. Every failed call throws with the path and the system's error text.
 */
#include "RawSide.h"

#include <fcntl.h>
#include <sys/mman.h>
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

// Owns one descriptor and closes it on every way out, exceptions included. Copying is barred
// because two owners would close it twice.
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

// One read may return fewer bytes than asked for, so it repeats until size is reached. An
// interrupted call is retried; 0 means the file ended early and throws.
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
    // new char[] leaves the bytes unset, where make_unique would write zeros through the whole
    // buffer before the read.
    RawBuffer buffer{std::unique_ptr<char[]>(new char[static_cast<size_t>(info.st_size)]),
                     static_cast<size_t>(info.st_size)};
    readAll(fd.get(), path, buffer.data.get(), buffer.size);
    return buffer;
}

TouchedMemory::TouchedMemory(size_t size) : size_(size) {
    // mmap refuses a length of 0, so an empty file still maps one byte; the destructor uses the
    // same rule for munmap.
    void* p = ::mmap(nullptr, size ? size : 1, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS,
                     -1, 0);
    if (p == MAP_FAILED) throw std::runtime_error("cannot map memory for the read");
    ::madvise(p, size, MADV_HUGEPAGE);
    data_ = static_cast<char*>(p);
    // Writing makes the system supply the pages now, so it must follow the advice on huge pages.
    std::memset(data_, 1, size);
}

TouchedMemory::~TouchedMemory() {
    ::munmap(data_, size_ ? size_ : 1);
}

size_t rawReadInto(const std::string& path, TouchedMemory& memory) {
    Fd fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC));
    if (fd.get() < 0) fail("cannot open", path);
    struct stat info {};
    if (::fstat(fd.get(), &info) != 0) fail("cannot stat", path);
    const auto size = static_cast<size_t>(info.st_size);
    if (size > memory.size()) fail("memory too small for", path);
    readAll(fd.get(), path, memory.data(), size);
    return size;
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
    // Closed by hand to see its error; release leaves -1 behind, so the destructor does not close
    // the descriptor again.
    if (::close(fd.release()) != 0) fail("cannot close", path);
}

}  // namespace bench
