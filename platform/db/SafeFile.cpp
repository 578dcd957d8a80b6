/*
 * Writes a file's new content so that the old one stays until Commit. The constructor picks one of
 * two ways, and temp_ records which: if set, Write goes straight to a temporary file that Commit
 * renames over the target; if empty, Write only gathers bytes in pending_ and Commit writes them
 * into the target itself. A failed Write is remembered in error_ and surfaces as Commit's
 * exception, and without a Commit the destructor discards everything.
 */
#include "SafeFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <utility>

#include "DbError.h"

namespace db {
namespace {

DbError CannotCreate(const std::string& name) {
    return DbError(ErrorCode::CannotCreateFile, "Cannot create file " + name);
}

// write may take fewer bytes than asked, so the rest is offered again. On false, errno still holds
// the reason.
bool WriteAll(int fd, const char* data, size_t size) {
    while (size > 0) {
        const ssize_t n = ::write(fd, data, size);
        if (n < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        data += n;
        size -= static_cast<size_t>(n);
    }
    return true;
}

// mkstemp creates files with mode 0600, so a file that did not exist before gets the usual mode by
// hand: a mask of 022 gives 0644.
mode_t DefaultMode() {
    const mode_t mask = ::umask(0);
    ::umask(mask);
    return 0666 & ~mask;
}

}  // namespace

SafeFileWriter::SafeFileWriter(std::string fileName) : name_(std::move(fileName)), target_(name_) {
    if (target_.empty()) throw CannotCreate(name_);
    std::string path = target_;
    struct stat st {};
    bool exists = ::stat(path.c_str(), &st) == 0;
    if (exists) {
        if (S_ISDIR(st.st_mode)) throw CannotCreate(name_);
        // Replace what a link points at, not the link.
        std::error_code ec;
        const auto real = std::filesystem::canonical(path, ec);
        if (!ec) path = real.string();
        if (S_ISREG(st.st_mode) && ((st.st_mode & 0222) == 0 || ::access(path.c_str(), W_OK) != 0))
            throw CannotCreate(name_);
    }
    auto folder = std::filesystem::path(path).parent_path();
    if (folder.empty()) folder = ".";
    const bool folderWritable = ::access(folder.c_str(), W_OK | X_OK) == 0;

    if (!exists || (S_ISREG(st.st_mode) && folderWritable)) {
        if (!folderWritable) throw CannotCreate(name_);
        std::string pattern =
            (folder / ("." + std::filesystem::path(path).filename().string() + ".XXXXXX")).string();
        fd_ = ::mkstemp(pattern.data());
        if (fd_ < 0) throw CannotCreate(name_);
        temp_ = pattern;
        ::fchmod(fd_, exists ? (st.st_mode & 07777) : DefaultMode());
        // Ordinary users may not give files away, so a failure here is accepted and the new file
        // keeps the writer's ownership.
        if (exists) (void)!::fchown(fd_, st.st_uid, st.st_gid);
        target_ = path;
        return;
    }
    // The folder may not be written (or the target is a device): rewrite the file itself.
    if (::access(path.c_str(), W_OK) != 0) throw CannotCreate(name_);
    // Opened without O_TRUNC: the old content must survive until Commit.
    fd_ = ::open(path.c_str(), O_WRONLY | O_CLOEXEC);
    if (fd_ < 0) throw CannotCreate(name_);
}

SafeFileWriter::~SafeFileWriter() {
    if (!committed_) Abandon();
}

// May run more than once, since both members are reset to their empty state.
void SafeFileWriter::Abandon() {
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
    if (!temp_.empty()) ::unlink(temp_.c_str());
    temp_.clear();
}

bool SafeFileWriter::Write(const void* data, size_t size) {
    if (error_) return false;
    if (temp_.empty()) {
        try {
            pending_.append(static_cast<const char*>(data), size);
        } catch (const std::bad_alloc&) {
            error_ = ENOMEM;
            return false;
        }
        return true;
    }
    if (!WriteAll(fd_, static_cast<const char*>(data), size)) {
        error_ = errno;
        return false;
    }
    return true;
}

void SafeFileWriter::Fail(int error) {
    Abandon();
    // Marks the writer as finished, so the destructor has nothing left to abandon.
    committed_ = true;
    throw DbError(ErrorCode::WriteFailed,
                  "Cannot write file " + name_ + ": " + std::strerror(error));
}

void SafeFileWriter::Commit() {
    if (committed_) return;
    if (error_) Fail(error_);
    if (temp_.empty()) {
        struct stat st {};
        const bool regular = ::fstat(fd_, &st) == 0 && S_ISREG(st.st_mode);
        // Reserving the new size first means a full disk is found before any old byte is lost.
        if (regular && !pending_.empty()) {
            const int r = ::posix_fallocate(fd_, 0, static_cast<off_t>(pending_.size()));
            // These two codes can mean that the file system cannot reserve space; the write then
            // goes ahead without the reservation.
            if (r != 0 && r != EOPNOTSUPP && r != EINVAL) Fail(r);
        }
        if (!WriteAll(fd_, pending_.data(), pending_.size())) Fail(errno);
        // Cut only after the new bytes are in: 60 bytes written over an old 100 leave a tail of 40
        // to remove.
        if (regular && ::ftruncate(fd_, static_cast<off_t>(pending_.size())) != 0) Fail(errno);
        if (regular && ::fsync(fd_) != 0) Fail(errno);
        ::close(fd_);
        fd_ = -1;
        committed_ = true;
        return;
    }
    // The data must be on disk before the rename, or a crash could leave the target's name on
    // incomplete content.
    if (::fsync(fd_) != 0) Fail(errno);
    // fd_ is cleared before the result is known, so that Fail does not close the descriptor a
    // second time.
    if (::close(std::exchange(fd_, -1)) != 0) Fail(errno);
    if (::rename(temp_.c_str(), target_.c_str()) != 0) Fail(errno);
    // The temporary name no longer exists after the rename, so there is nothing left to unlink.
    temp_.clear();
    committed_ = true;
    // Make the rename itself durable.
    auto folder = std::filesystem::path(target_).parent_path();
    if (folder.empty()) folder = ".";
    // The replacement has already happened, so a folder that cannot be opened is not reported as
    // an error.
    const int dirFd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dirFd >= 0) {
        ::fsync(dirFd);
        ::close(dirFd);
    }
}

}  // namespace db
