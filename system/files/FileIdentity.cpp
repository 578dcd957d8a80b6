/*
 * Describes a file by its metadata and adds a content hash when its modification time is too
 * recent to prove anything. IdentityOf takes the description, using the clock and the file
 * system's tick length; StillTheSame later compares it with the file, cheapest test first. Both
 * sides go through MetadataOf and HashOfFile, so the values are comparable.
 */
#include "FileIdentity.h"

#include <fcntl.h>
#include <linux/magic.h>
#include <sys/stat.h>
#include <sys/statfs.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <ctime>
#include <vector>

#include "files/Descriptor.h"

namespace files {
namespace {

constexpr int64_t kNsPerSecond = 1'000'000'000;
// The kernel stamps files from its coarse clock, which advances once a tick (at most 10 ms).
constexpr int64_t kLocalTickNs = 10'000'000;
constexpr int64_t kCoarsestNs = 2 * kNsPerSecond;

constexpr uint64_t kXfsMagic = 0x58465342;
constexpr uint64_t kF2fsMagic = 0xF2F52010;

int64_t ToNs(const struct timespec& t) {
    return int64_t(t.tv_sec) * kNsPerSecond + t.tv_nsec;
}

int64_t NowNs() {
    struct timespec t {};
    ::clock_gettime(CLOCK_REALTIME, &t);
    return ToNs(t);
}

// Multiplying carries a difference only towards the high bits; the shift brings it back down to
// the low ones.
uint64_t Mix(uint64_t h, uint64_t word) {
    h ^= word;
    h *= 0x9E3779B97F4A7C15ull;
    return h ^ (h >> 29);
}

}  // namespace

int64_t TimestampGranularityNs(const std::string& path) {
    struct statfs fs {};
    // An unknown file system counts as coarse, which costs at most a needless hash.
    if (::statfs(path.c_str(), &fs) != 0) return kCoarsestNs;
    switch (static_cast<uint64_t>(fs.f_type)) {
        case EXT4_SUPER_MAGIC:  // also ext2 and ext3
        case BTRFS_SUPER_MAGIC:
        case TMPFS_MAGIC:
        case kXfsMagic:
        case kF2fsMagic:
            return kLocalTickNs;
        default:
            return kCoarsestNs;
    }
}

std::optional<uint64_t> HashOfFile(const std::string& path) {
    const Descriptor fd(::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
    if (!fd.valid()) return std::nullopt;
    std::vector<unsigned char> buffer(1 << 20);
    uint64_t h = 0xCBF29CE484222325ull;
    uint64_t total = 0;
    for (;;) {
        const ssize_t n = ::read(fd.get(), buffer.data(), buffer.size());
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) return std::nullopt;
        if (n == 0) break;
        // Reads come in whole pieces except the last, so the words fall alike on every pass.
        size_t i = 0;
        for (; i + 8 <= size_t(n); i += 8) {
            uint64_t word;
            std::memcpy(&word, buffer.data() + i, 8);
            h = Mix(h, word);
        }
        for (; i < size_t(n); ++i) h = Mix(h, buffer[i]);
        total += uint64_t(n);
    }
    // The length separates contents whose words agree: on a little-endian machine the single byte
    // 5 and the eight bytes 5, 0, 0, 0, 0, 0, 0, 0 differ only here.
    return Mix(h, total);
}

std::optional<FileIdentity> MetadataOf(const std::string& path) {
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return std::nullopt;
    FileIdentity id;
    id.device = st.st_dev;
    id.inode = st.st_ino;
    id.size = uint64_t(st.st_size);
    id.modifiedNs = ToNs(st.st_mtim);
    return id;
}

std::optional<FileIdentity> IdentityOf(const std::string& path, int64_t nowNs,
                                       int64_t granularityNs) {
    auto id = MetadataOf(path);
    // With a 10 ms granularity, a file changed 4 ms ago is hashed and one changed 15 ms ago is
    // not. A modification time in the future gives a negative difference and is hashed too.
    if (id && nowNs - id->modifiedNs < granularityNs) id->contentHash = HashOfFile(path);
    return id;
}

std::optional<FileIdentity> IdentityOf(const std::string& path) {
    // The clock is read before the file's status, so a change in between looks recent and leads to
    // a hash.
    return IdentityOf(path, NowNs(), TimestampGranularityNs(path));
}

bool StillTheSame(const FileIdentity& seen, const std::string& path) {
    const auto now = MetadataOf(path);
    if (!now || !now->SameMetadata(seen)) return false;
    if (!seen.contentHash) return true;
    // A file that can no longer be read yields nullopt, which never equals a stored hash, and so
    // counts as changed.
    return HashOfFile(path) == seen.contentHash;
}

}  // namespace files
