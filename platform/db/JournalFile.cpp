/*
 * Keeps one locked descriptor and the offset, length_, at which the next record goes. A new
 * journal comes from Create. One left behind goes through OpenExisting, ReadAll and the decoder,
 * and then ContinueAt must get the decoded whole length before the first Append, or new records
 * would follow a torn one. The free functions choose the journal's name, describe the collection
 * it belongs to and move an old journal out of the way.
 */
#include "JournalFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <ctime>
#include <filesystem>

namespace db::journal {

namespace fs = std::filesystem;

namespace {

constexpr uint64_t kHashSpan = 1u << 20;

// Passing the last result as `h` continues the hash, so parts hashed in turn give the same value
// as their bytes joined.
uint64_t Fnv1a(std::string_view bytes, uint64_t h = 1469598103934665603ull) {
    for (const char c : bytes) {
        h ^= static_cast<uint8_t>(c);
        h *= 1099511628211ull;
    }
    return h;
}

[[noreturn]] void Fail(const std::string& what, const std::string& path) {
    // Taken first, since building the message may change errno. Callers that clean up before
    // calling this put errno back for the same reason.
    const int e = errno;
    throw JournalError(what + " " + path + ": " + std::strerror(e), e);
}

// Goes on after a short write: if 60 of 100 bytes meant for offset 84 are taken, the other 40 go
// to offset 144.
bool WriteAll(int fd, std::string_view bytes, uint64_t at) {
    while (!bytes.empty()) {
        const ssize_t n = ::pwrite(fd, bytes.data(), bytes.size(), static_cast<off_t>(at));
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            // A write of 0 bytes sets no errno, so Fail would report a stale one.
            if (n == 0) errno = EIO;
            return false;
        }
        bytes.remove_prefix(static_cast<size_t>(n));
        at += static_cast<uint64_t>(n);
    }
    return true;
}

// The lock that tells a live journal from one that a run left behind.
bool Lock(int fd) {
    // Zero start and length cover the whole file, however far it grows. The lock belongs to this
    // open of the file, so a second open conflicts even within one process, and F_OFD_SETLK fails
    // at once instead of waiting.
    struct flock lock {};
    lock.l_type = F_WRLCK;
    lock.l_whence = SEEK_SET;
    return ::fcntl(fd, F_OFD_SETLK, &lock) == 0;
}

// A rename survives a power loss only once its folder is flushed. This is best effort: errors are
// ignored.
void SyncFolder(const fs::path& folder) {
    const int fd = ::open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY);
    if (fd < 0) return;
    ::fsync(fd);
    ::close(fd);
}

std::string Absolute(const std::string& file) {
    std::error_code ec;
    const fs::path p = fs::absolute(file, ec);
    return ec ? file : p.lexically_normal().string();
}

}  // namespace

// "/d/x.xml" gives "/d/.x.xml.zbj".
std::string BesidePath(const std::string& collection) {
    const fs::path p(collection);
    std::string name(1, '.');
    name += p.filename().string();
    name += ".zbj";
    return (p.parent_path() / name).string();
}

std::string StatePath(const std::string& collection, const std::string& stateDir) {
    char hash[17];
    // The hash of the absolute name keeps collections of the same name in different folders apart;
    // 16 digits and the final zero fill the 17 bytes.
    std::snprintf(hash, sizeof hash, "%016llx",
                  static_cast<unsigned long long>(Fnv1a(Absolute(collection))));
    return (fs::path(stateDir) /
            (std::string(hash) + "-" + fs::path(collection).filename().string() + ".zbj"))
        .string();
}

bool FolderWritable(const std::string& collection) {
    const fs::path folder = fs::path(collection).parent_path();
    return ::access(folder.empty() ? "." : folder.c_str(), W_OK) == 0;
}

Base BaseOf(const std::string& collection, int64_t records, std::string fields) {
    Base b;
    b.records = records;
    b.fields = std::move(fields);
    b.path = Absolute(collection);
    struct stat st {};
    // Without a file the base still carries the path, record count and field names, with
    // fileExists false.
    if (::stat(collection.c_str(), &st) != 0) return b;
    b.fileExists = true;
    b.device = static_cast<uint64_t>(st.st_dev);
    b.inode = static_cast<uint64_t>(st.st_ino);
    b.size = static_cast<uint64_t>(st.st_size);
    b.mtimeNs = static_cast<int64_t>(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec;
    const int fd = ::open(collection.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return b;
    std::string part;
    uint64_t h = Fnv1a({});
    auto hashAt = [&](uint64_t at, uint64_t n) {
        part.resize(n);
        const ssize_t got = ::pread(fd, part.data(), n, static_cast<off_t>(at));
        // Cut to what was really read, so filler bytes do not enter the hash.
        part.resize(got > 0 ? static_cast<size_t>(got) : 0);
        h = Fnv1a(part, h);
    };
    hashAt(0, std::min(b.size, kHashSpan));
    if (b.size > kHashSpan) {
        // Keeps the two spans from overlapping. A file of 1.5 MiB hashes its last 0.5 MiB here,
        // one of 5 MiB the part from 4 MiB on. A change between the spans shows only in the size
        // or time.
        const uint64_t tail = std::max(kHashSpan, b.size - kHashSpan);
        hashAt(tail, b.size - tail);
    }
    ::close(fd);
    b.contentHash = h;
    return b;
}

std::string KeepAside(const std::string& journal, std::string_view why) {
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    ::localtime_r(&now, &local);
    char stamp[32];
    std::strftime(stamp, sizeof stamp, "%Y%m%d-%H%M%S", &local);
    std::string aside = journal + "." + std::string(why) + "-" + stamp;
    // rename would silently replace a file of that name, so a second one within the same second
    // gets "-2".
    for (int i = 2; fs::exists(aside); ++i)
        aside = journal + "." + std::string(why) + "-" + stamp + "-" + std::to_string(i);
    if (::rename(journal.c_str(), aside.c_str()) != 0) Fail("Cannot rename", journal);
    SyncFolder(fs::path(journal).parent_path());
    return aside;
}

JournalFile::JournalFile(std::string path, int fd, uint64_t length)
    : path_(std::move(path)), fd_(fd), length_(length) {}

JournalFile::JournalFile(JournalFile&& other) noexcept
    : path_(std::move(other.path_)), fd_(other.fd_), length_(other.length_) {
    // Otherwise both objects would close the descriptor, and the first close would drop the lock.
    other.fd_ = -1;
}

JournalFile& JournalFile::operator=(JournalFile&& other) noexcept {
    if (this != &other) {
        Close();
        path_ = std::move(other.path_);
        fd_ = other.fd_;
        length_ = other.length_;
        other.fd_ = -1;
    }
    return *this;
}

JournalFile::~JournalFile() {
    // The file stays on disk; only Remove deletes it.
    Close();
}

JournalFile JournalFile::Create(const std::string& path, const Base& base) {
    const fs::path folder = fs::path(path).parent_path();
    std::error_code ec;
    if (!folder.empty()) fs::create_directories(folder, ec);
    const std::string fresh = path + ".new";
    const int fd = ::open(fresh.c_str(), O_RDWR | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (fd < 0) Fail("Cannot create", fresh);
    const std::string header = EncodeHeader(base);
    // The order matters: locked before the rename, so the journal is never seen unlocked under its
    // final name, and flushed before it, so that name never stands for a half-written header. On
    // failure the old journal is still in place.
    if (!Lock(fd) || !WriteAll(fd, header, 0) || ::fdatasync(fd) != 0 ||
        ::rename(fresh.c_str(), path.c_str()) != 0) {
        const int e = errno;
        ::close(fd);
        ::unlink(fresh.c_str());
        errno = e;
        Fail("Cannot write", path);
    }
    SyncFolder(folder);
    return JournalFile(path, fd, header.size());
}

std::optional<JournalFile> JournalFile::OpenExisting(const std::string& path) {
    const int fd = ::open(path.c_str(), O_RDWR | O_CLOEXEC);
    if (fd < 0) {
        if (errno == ENOENT) return std::nullopt;
        Fail("Cannot open", path);
    }
    if (!Lock(fd)) {
        const int e = errno;
        ::close(fd);
        errno = e;
        Fail("In use:", path);
    }
    struct stat st {};
    ::fstat(fd, &st);
    return JournalFile(path, fd, static_cast<uint64_t>(st.st_size));
}

std::string JournalFile::ReadAll() const {
    std::string bytes(length_, '\0');
    size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t n =
            ::pread(fd_, bytes.data() + done, bytes.size() - done, static_cast<off_t>(done));
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        done += static_cast<size_t>(n);
    }
    bytes.resize(done);
    return bytes;
}

void JournalFile::ContinueAt(uint64_t length) {
    // Only ever shortens the file: `length` must not exceed what it holds. With 130 bytes on disk
    // and 107 whole, the next record goes to 107.
    if (length < length_ &&
        (::ftruncate(fd_, static_cast<off_t>(length)) != 0 || ::fdatasync(fd_) != 0))
        Fail("Cannot write", path_);
    length_ = length;
}

void JournalFile::Append(const StoreChange& change) {
    const std::string record = EncodeRecord(change);
    if (!WriteAll(fd_, record, length_) || ::fdatasync(fd_) != 0) {
        const int e = errno;
        // A record that may be half there must not stay where the next one goes.
        if (::ftruncate(fd_, static_cast<off_t>(length_)) == 0) ::fdatasync(fd_);
        errno = e;
        Fail("Cannot write", path_);
    }
    // Advanced only after the flush, so after a failure the next record goes to the same offset.
    length_ += record.size();
}

void JournalFile::Restart(const Base& base) {
    // If this throws, the old journal is still open and usable; its descriptor is closed only by
    // the assignment.
    JournalFile fresh = Create(path_, base);
    *this = std::move(fresh);
}

void JournalFile::Remove() {
    // After Close or a move this does nothing, so the file of a closed journal is kept.
    if (fd_ < 0) return;
    ::unlink(path_.c_str());
    Close();
}

void JournalFile::Close() {
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
}

}  // namespace db::journal
