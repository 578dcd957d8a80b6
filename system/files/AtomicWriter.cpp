#include "AtomicWriter.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <climits>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <optional>
#include <utility>

#include "PendingRewrite.h"

namespace files {
namespace {

const char* StepName(WriteError::Step step) {
    switch (step) {
        case WriteError::Step::Open:
            return "cannot create";
        case WriteError::Step::Write:
            return "cannot write";
        case WriteError::Step::Sync:
            return "cannot flush";
        case WriteError::Step::Rename:
            return "cannot put in place";
    }
    return "cannot write";
}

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

mode_t DefaultMode() {
    const mode_t mask = ::umask(0);
    ::umask(mask);
    return 0666 & ~mask;
}

[[noreturn]] void CannotOpen(int error) {
    throw WriteError(WriteError::Step::Open, error);
}

void SyncFolder(const std::string& folder) {
    const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return;
    ::fsync(fd);
    ::close(fd);
}

// The start of every temporary name for `target`: "." and its name, cut (not inside a UTF-8
// character) so that the whole temporary name, "<prefix><pid>.<token>", stays a legal name
// however long the target's own name is.
constexpr size_t kTokenLength = 16;
constexpr const char* kMarkName = "user.zemboria.temporary";

std::string TemporaryPrefix(const std::string& target) {
    constexpr size_t kNumbers = 10 + 1 + kTokenLength;  // "<pid>.<token>"
    const std::string name = std::filesystem::path(target).filename().string();
    size_t keep = std::min(name.size(), size_t{NAME_MAX} - 2 - kNumbers);
    while (keep > 0 && keep < name.size() &&
           (static_cast<unsigned char>(name[keep]) & 0xC0) == 0x80)
        --keep;
    std::string prefix(1, '.');
    prefix.append(name, 0, keep);
    prefix += '.';
    return prefix;
}

// "<pid>.<16 random hex digits>": the part of a temporary name after its prefix.
std::string TemporaryTail() {
    static const char digits[] = "0123456789abcdef";
    unsigned char random[kTokenLength / 2] = {};
    if (::getrandom(random, sizeof random, 0) != static_cast<ssize_t>(sizeof random)) {
        static std::atomic<unsigned> counter{0};
        const uint64_t v = (static_cast<uint64_t>(::getpid()) << 32) ^ counter++ ^
                           static_cast<uint64_t>(::time(nullptr));
        std::memcpy(random, &v, sizeof random);
    }
    std::string tail = std::to_string(::getpid()) + ".";
    for (unsigned char c : random) {
        tail.push_back(digits[c >> 4]);
        tail.push_back(digits[c & 0xF]);
    }
    return tail;
}

// A process killed between naming its finished file and the rename leaves that name behind. The
// next save removes such a name only when it is provably a writer's own: the name's form, a
// process that no longer runs, and the mark (an extended attribute repeating the name's tail)
// that the writer put on the file before naming it. Any other file is left alone, whatever its
// name. Where the file system keeps no marks, leftovers stay.
void RemoveLeftovers(const std::string& folder, const std::string& target) {
    const std::string prefix = TemporaryPrefix(target);
    std::error_code ec;
    for (const auto& entry : std::filesystem::directory_iterator(folder, ec)) {
        const std::string name = entry.path().filename().string();
        if (!name.starts_with(prefix)) continue;
        const std::string tail = name.substr(prefix.size());
        const auto dot = tail.find('.');
        if (dot == std::string::npos || dot == 0 || dot > 10) continue;
        const std::string pid = tail.substr(0, dot), token = tail.substr(dot + 1);
        if (pid.find_first_not_of("0123456789") != std::string::npos ||
            token.size() != kTokenLength ||
            token.find_first_not_of("0123456789abcdef") != std::string::npos)
            continue;
        struct stat st {};
        if (::lstat(entry.path().c_str(), &st) != 0 || !S_ISREG(st.st_mode) ||
            st.st_uid != ::geteuid())
            continue;
        char mark[64] = {};
        const ssize_t n = ::lgetxattr(entry.path().c_str(), kMarkName, mark, sizeof mark - 1);
        if (n < 0 || std::string(mark, static_cast<size_t>(n)) != tail) continue;
        if (::kill(static_cast<pid_t>(std::stol(pid)), 0) == 0 || errno != ESRCH) continue;
        ::unlink(entry.path().c_str());
    }
}

[[noreturn]] void Die() {
    ::raise(SIGKILL);
    ::_exit(137);
}

}  // namespace

WriteError::WriteError(Step step, int error)
    : std::runtime_error(std::string(StepName(step)) + ": " + std::strerror(error)),
      step_(step),
      error_(error) {}

AtomicWriter::AtomicWriter(std::string target, WriteOptions options)
    : target_(std::move(target)), options_(options) {
    if (target_.empty()) CannotOpen(ENOENT);
    struct stat st {};
    const bool exists = ::stat(target_.c_str(), &st) == 0;
    if (!exists && errno != ENOENT) CannotOpen(errno);
    if (exists) {
        if (S_ISDIR(st.st_mode)) CannotOpen(EISDIR);
        // Replace what a link points at, not the link.
        std::error_code ec;
        const auto real = std::filesystem::canonical(target_, ec);
        if (!ec) target_ = real.string();
        if (S_ISREG(st.st_mode) && options_.refuseReadOnly && (st.st_mode & 0222) == 0)
            CannotOpen(EACCES);
        if (S_ISREG(st.st_mode) && ::access(target_.c_str(), W_OK) != 0) CannotOpen(errno);
    }
    folder_ = std::filesystem::path(target_).parent_path().string();
    if (folder_.empty()) folder_.assign(1, '.');  // GCC 12 -O3 warns (-Wrestrict) on = "."
    const bool folderWritable = ::access(folder_.c_str(), W_OK | X_OK) == 0;
    const int folderError = errno;

    if (!exists || (S_ISREG(st.st_mode) && folderWritable) || !options_.allowInPlace) {
        if (!folderWritable) CannotOpen(folderError);
        OpenTemporary(exists ? (st.st_mode & 07777) : DefaultMode());
        if (exists) (void)!::fchown(fd_, st.st_uid, st.st_gid);
        return;
    }
    // A pipe or a socket would wait for another process, or take the bytes and keep none.
    if (S_ISFIFO(st.st_mode) || S_ISSOCK(st.st_mode)) CannotOpen(ENXIO);
    // The folder may not be written (or the target is a device): rewrite the file itself,
    // finishing first what a killed writer may have left pending.
    if (S_ISREG(st.st_mode)) FinishPendingRewrite(target_);
    fd_ = ::open(target_.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd_ < 0) CannotOpen(errno);
    inPlace_ = true;
}

AtomicWriter::~AtomicWriter() {
    if (!done_) Abandon();
}

void AtomicWriter::OpenTemporary(unsigned mode) {
#ifdef O_TMPFILE
    fd_ = ::open(folder_.c_str(), O_TMPFILE | O_WRONLY | O_CLOEXEC, mode);
    if (fd_ >= 0) {
        unnamed_ = true;
        ::fchmod(fd_, mode);
        return;
    }
    // File systems without unnamed files say so in several ways; anything else is an answer.
    if (errno != EOPNOTSUPP && errno != EISDIR && errno != EINVAL) CannotOpen(errno);
#endif
    std::string pattern =
        folder_ + "/." + std::filesystem::path(target_).filename().string() + ".XXXXXX";
    fd_ = ::mkstemp(pattern.data());
    if (fd_ < 0) CannotOpen(errno);
    temp_ = std::move(pattern);
    ::fchmod(fd_, mode);
}

void AtomicWriter::Abandon() {
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
    if (!temp_.empty()) ::unlink(temp_.c_str());
    temp_.clear();
}

void AtomicWriter::Fail(WriteError::Step step, int error) {
    Abandon();
    done_ = true;
    throw WriteError(step, error);
}

bool AtomicWriter::Planned(WriteError::Step step) {
    const FailurePlan* plan = options_.failure;
    if (plan == nullptr) return false;
    const bool fail = (step == WriteError::Step::Sync && plan->failSync) ||
                      (step == WriteError::Step::Rename && plan->failRename);
    if (fail) errno = plan->error;
    return fail;
}

bool AtomicWriter::Write(const void* data, size_t size) {
    if (error_ || done_) return false;
    const auto* bytes = static_cast<const char*>(data);
    const FailurePlan* plan = options_.failure;
    if (plan != nullptr && plan->failAfter && taken_ + size > *plan->failAfter) {
        // The device takes what fits before it fails.
        const auto room = static_cast<size_t>(*plan->failAfter - taken_);
        if (!inPlace_ && room > 0) WriteAll(fd_, bytes, room);
        taken_ += room;
        error_ = plan->error;
        return false;
    }
    if (inPlace_) {
        try {
            pending_.append(bytes, size);
        } catch (const std::bad_alloc&) {
            error_ = ENOMEM;
            return false;
        }
    } else if (!WriteAll(fd_, bytes, size)) {
        error_ = errno;
        return false;
    }
    taken_ += size;
    return true;
}

void AtomicWriter::Commit() {
    if (done_) return;
    if (error_) Fail(WriteError::Step::Write, error_);
    if (inPlace_) return CommitInPlace();
    if (Planned(WriteError::Step::Sync) || ::fsync(fd_) != 0) Fail(WriteError::Step::Sync, errno);
    PutInPlace();
    if (::close(std::exchange(fd_, -1)) != 0) {
        // The content is flushed and in place already; a late close error changes nothing.
    }
    done_ = true;
    if (unnamed_) RemoveLeftovers(folder_, target_);
    SyncFolder(folder_);
}

void AtomicWriter::PutInPlace() {
    if (unnamed_) {
        // An unnamed file gets a name only now, complete and flushed, for the rename.
        const std::string self = "/proc/self/fd/" + std::to_string(fd_);
        for (int attempt = 0;; ++attempt) {
            const std::string tail = TemporaryTail();
            (void)::fsetxattr(fd_, kMarkName, tail.data(), tail.size(), 0);
            std::string name = folder_ + "/" + TemporaryPrefix(target_) + tail;
            if (::linkat(AT_FDCWD, self.c_str(), AT_FDCWD, name.c_str(), AT_SYMLINK_FOLLOW) == 0) {
                temp_ = std::move(name);
                break;
            }
            if (errno != EEXIST || attempt == 100) Fail(WriteError::Step::Rename, errno);
        }
        if (options_.crash != nullptr && options_.crash->beforeRename) Die();
    }
    if (Planned(WriteError::Step::Rename) || ::rename(temp_.c_str(), target_.c_str()) != 0)
        Fail(WriteError::Step::Rename, errno);
    temp_.clear();
}

void AtomicWriter::CommitInPlace() {
    struct stat st {};
    const bool regular = ::fstat(fd_, &st) == 0 && S_ISREG(st.st_mode);
    const auto size = static_cast<off_t>(pending_.size());
    // The whole new content is kept elsewhere first, so that a crash midway can be finished.
    std::optional<RewriteNote> note;
    if (regular) {
        try {
            note.emplace(target_, pending_);
        } catch (const WriteError& e) {
            Fail(e.step(), e.error());
        }
    }
    // Reserving the new size first means a full disk is found before any old byte is lost.
    if (regular && size > 0) {
        const int r = ::posix_fallocate(fd_, 0, size);
        if (r != 0 && r != EOPNOTSUPP && r != EINVAL) {
            note->Clear();
            Fail(WriteError::Step::Write, r);
        }
    }
    if (options_.crash != nullptr && options_.crash->afterBytes) {
        WriteAll(fd_, pending_.data(),
                 std::min<size_t>(pending_.size(), *options_.crash->afterBytes));
        Die();
    }
    // A failure from here on leaves the note: the next reader finishes the rewrite.
    if (!WriteAll(fd_, pending_.data(), pending_.size())) Fail(WriteError::Step::Write, errno);
    if (regular && ::ftruncate(fd_, size) != 0) Fail(WriteError::Step::Write, errno);
    if (Planned(WriteError::Step::Sync) || (regular && ::fsync(fd_) != 0))
        Fail(WriteError::Step::Sync, errno);
    ::close(std::exchange(fd_, -1));
    if (note) note->Clear();
    done_ = true;
}

void ReplaceFile(const std::string& target, std::string_view content, WriteOptions options) {
    AtomicWriter writer(target, options);
    writer.Write(content.data(), content.size());
    writer.Commit();
}

}  // namespace files
