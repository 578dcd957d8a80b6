/*
 * Makes a rewrite in place survive a crash by keeping the whole new content in a separate note
 * until the rewrite is over. The RewriteNote constructor must run before the target is touched,
 * since it records the target's identity and hashes its old blocks; Clear removes the note
 * afterwards. FinishPendingRewrite finds a note by a hash of the target's resolved path, uses
 * Parse and IsInterruptedRewrite to check that the file holds only a mixture of old and new
 * content, and then writes the new content again. A stale or damaged note is deleted, while one
 * that cannot be acted on yet stays.
 */
#include "PendingRewrite.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <vector>

#include "AtomicWriter.h"
#include "files/Descriptor.h"

namespace files {
namespace {

// Note layout, little-endian: magic, path length, path, device, inode, old size, new size, hash of
// the new content, one hash per old block, then the new content itself.
constexpr char kMagic[8] = {'Z', 'B', 'R', 'W', 'N', 'O', 'T', '1'};
constexpr size_t kBlock = 4096;
// Has to remain a multiple of kBlock: BlockHashes cuts each chunk into blocks from its start, and
// an uneven chunk would end in a short block in the middle of the file.
constexpr size_t kChunk = size_t{1} << 20;

uint64_t Hash(const char* data, size_t size) {
    uint64_t h = 1469598103934665603ull;
    for (size_t i = 0; i < size; ++i) {
        h ^= static_cast<unsigned char>(data[i]);
        h *= 1099511628211ull;
    }
    return h;
}

// Filled from the last digit backwards, so leading zeros stay and the key is always 16 characters
// long: 0x2a ends in "002a".
std::string HexKey(const std::string& target) {
    static const char digits[] = "0123456789abcdef";
    uint64_t h = Hash(target.data(), target.size());
    std::string out(16, '0');
    for (int i = 15; i >= 0; --i, h >>= 4) out[static_cast<size_t>(i)] = digits[h & 0xF];
    return out;
}

// The writer and the later reader derive the same name from the target alone, so a target has one
// note at a time and a newer one takes the older one's place.
std::string NoteName(const std::string& folder, const std::string& target) {
    return folder + "/" + HexKey(target) + ".rewrite";
}

// Lowest byte first whatever the machine: 258 is stored as 2, 1 and six zeros. Get64 reverses it.
void Put64(std::string& out, uint64_t v) {
    for (int i = 0; i < 8; ++i) out.push_back(static_cast<char>((v >> (8 * i)) & 0xFF));
}

uint64_t Get64(const char* p) {
    uint64_t v = 0;
    for (int i = 7; i >= 0; --i) v = (v << 8) | static_cast<unsigned char>(p[i]);
    return v;
}

// A negative offset writes at the descriptor's own position; otherwise pwrite is used and the
// offset moves along with each partial write.
bool WriteAll(int fd, const char* data, size_t size, off_t at = -1) {
    while (size > 0) {
        const ssize_t n = at < 0 ? ::write(fd, data, size) : ::pwrite(fd, data, size, at);
        if (n < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        data += n;
        size -= static_cast<size_t>(n);
        if (at >= 0) at += n;
    }
    return true;
}

// Reads up to `size` bytes at `at`; fewer only at the end. -1 on error.
ssize_t ReadAt(int fd, char* to, size_t size, off_t at) {
    size_t got = 0;
    while (got < size) {
        const ssize_t n = ::pread(fd, to + got, size - got, at + static_cast<off_t>(got));
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) return -1;
        if (n == 0) break;
        got += static_cast<size_t>(n);
    }
    return static_cast<ssize_t>(got);
}

void SyncFolder(const std::string& folder) {
    const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return;
    ::fsync(fd);
    ::close(fd);
}

[[noreturn]] void Throw(WriteError::Step step, int error) {
    throw WriteError(step, error);
}

// The hashes of the old content's blocks.
std::vector<uint64_t> BlockHashes(int fd, uint64_t size) {
    std::vector<uint64_t> hashes;
    // Rounded up: 10000 bytes make 3 blocks, the last of them covering 1808 bytes.
    hashes.reserve(static_cast<size_t>((size + kBlock - 1) / kBlock));
    std::string chunk(kChunk, '\0');
    for (uint64_t at = 0; at < size;) {
        const ssize_t n = ReadAt(fd, chunk.data(), kChunk, static_cast<off_t>(at));
        // Zero bytes here means that the file ended before the size it was said to have; errno
        // holds no reason then, so EIO stands in.
        if (n <= 0) Throw(WriteError::Step::Open, n < 0 ? errno : EIO);
        for (size_t b = 0; b < static_cast<size_t>(n); b += kBlock)
            hashes.push_back(Hash(chunk.data() + b, std::min(kBlock, static_cast<size_t>(n) - b)));
        at += static_cast<uint64_t>(n);
    }
    return hashes;
}

// The content is a view into the bytes given to Parse, so that string must outlive the note.
struct Note {
    std::string path;
    uint64_t device = 0, inode = 0, oldSize = 0, newSize = 0, newHash = 0;
    std::vector<uint64_t> oldHashes;
    std::string_view content;
};

bool Parse(const std::string& bytes, Note& note) {
    size_t at = 0;
    const auto take = [&](size_t n) -> const char* {
        // Compared by subtraction, as the position never passes the end, while adding a large
        // length to it could wrap round.
        if (bytes.size() - at < n) return nullptr;
        const char* p = bytes.data() + at;
        at += n;
        return p;
    };
    const char* magic = take(8);
    if (!magic || std::memcmp(magic, kMagic, 8) != 0) return false;
    const char* p = take(8);
    if (!p) return false;
    const uint64_t pathLength = Get64(p);
    if (pathLength > 65536 || !(p = take(static_cast<size_t>(pathLength)))) return false;
    note.path.assign(p, static_cast<size_t>(pathLength));
    uint64_t* fields[] = {&note.device, &note.inode, &note.oldSize, &note.newSize, &note.newHash};
    for (uint64_t* f : fields) {
        if (!(p = take(8))) return false;
        *f = Get64(p);
    }
    const uint64_t blocks = (note.oldSize + kBlock - 1) / kBlock;
    // The count comes from the note, so it is held against the bytes left before the loop; take(8)
    // then cannot return null there.
    if (blocks > (bytes.size() - at) / 8) return false;
    for (uint64_t i = 0; i < blocks; ++i) note.oldHashes.push_back(Get64(take(8)));
    // The content must fill the rest exactly, so a note cut short or with bytes added is refused.
    if (bytes.size() - at != note.newSize) return false;
    note.content = std::string_view(bytes).substr(at);
    return Hash(note.content.data(), note.content.size()) == note.newHash;
}

bool AllZero(const char* p, size_t n) {
    return std::all_of(p, p + n, [](char c) { return c == 0; });
}

// What a killed rewrite leaves is the new content up to the point it reached, the old content
// after it (zeros where the file was only extended), at one of the sizes the rewrite passes
// through. Anything else was written by someone else since.
// `first` becomes the first offset where the file differs from the new content.
bool IsInterruptedRewrite(int fd, uint64_t size, const Note& note, uint64_t& first) {
    const uint64_t largest = std::max(note.oldSize, note.newSize);
    // Rewrite extends the file first and cuts it last. Growing from 100 to 300 bytes may show any
    // size from 100 to 300; shrinking from 300 to 100 shows only 300 or 100.
    if (size != note.newSize && (size < note.oldSize || size > largest)) return false;
    std::string chunk(kChunk, '\0');
    first = 0;
    const uint64_t common = std::min(size, note.newSize);
    while (first < common) {
        const size_t want = static_cast<size_t>(std::min<uint64_t>(kChunk, common - first));
        if (ReadAt(fd, chunk.data(), want, static_cast<off_t>(first)) != static_cast<ssize_t>(want))
            return false;
        const auto mismatch =
            std::mismatch(chunk.data(), chunk.data() + want, note.content.data() + first);
        first += static_cast<uint64_t>(mismatch.first - chunk.data());
        if (mismatch.first != chunk.data() + want) break;
    }
    // The block where the rewrite stopped holds both; every later one is old (or zeros).
    for (uint64_t block = first / kBlock + 1; block * kBlock < size; ++block) {
        // With the first difference at byte 5000, block 1 is passed over and checking starts at
        // block 2, byte 8192.
        const uint64_t start = block * kBlock;
        const size_t n = static_cast<size_t>(std::min<uint64_t>(kBlock, size - start));
        if (ReadAt(fd, chunk.data(), n, static_cast<off_t>(start)) != static_cast<ssize_t>(n))
            return false;
        // The old file's last block was hashed only up to its end. With an old size of 5000 and a
        // present size of 9000, block 1 has 904 old bytes to hash and 3192 that must be zero.
        const size_t old = start < note.oldSize
                               ? static_cast<size_t>(std::min<uint64_t>(n, note.oldSize - start))
                               : 0;
        if (old > 0 && Hash(chunk.data(), old) != note.oldHashes[static_cast<size_t>(block)])
            return false;
        if (!AllZero(chunk.data() + old, n - old)) return false;
    }
    return true;
}

bool Rewrite(int fd, std::string_view content) {
    const auto size = static_cast<off_t>(content.size());
    if (size > 0) {
        const int r = ::posix_fallocate(fd, 0, size);
        // posix_fallocate returns its error instead of setting errno. The two codes let through
        // mean that space cannot be reserved here, and the write goes ahead without it.
        if (r != 0 && r != EOPNOTSUPP && r != EINVAL) return false;
    }
    // Cutting comes after the last byte is written, so a kill before it leaves a size and content
    // that IsInterruptedRewrite accepts.
    return WriteAll(fd, content.data(), content.size(), 0) && ::ftruncate(fd, size) == 0 &&
           ::fsync(fd) == 0;
}

}  // namespace

// Relative values are ignored, since they would name a different folder for each working
// directory. With an empty result the constructor throws and FinishPendingRewrite does nothing.
std::string NoteFolder() {
    const char* state = std::getenv("XDG_STATE_HOME");
    if (state && state[0] == '/') return std::string(state) + "/zemboria";
    const char* home = std::getenv("HOME");
    if (home && home[0] == '/') return std::string(home) + "/.local/state/zemboria";
    return {};
}

// The target should be given as its canonical path: FinishPendingRewrite looks the note up by that
// path and compares it with the one stored.
RewriteNote::RewriteNote(const std::string& target, std::string_view content)
    : folder_(NoteFolder()) {
    if (folder_.empty()) Throw(WriteError::Step::Open, ENOENT);
    std::error_code ec;
    std::filesystem::create_directories(folder_, ec);
    if (ec) Throw(WriteError::Step::Open, ec.value());
    note_ = NoteName(folder_, target);

    const Descriptor old(::open(target.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC));
    struct stat st {};
    if (old.get() < 0 || ::fstat(old.get(), &st) != 0) Throw(WriteError::Step::Open, errno);
    std::string header(kMagic, sizeof kMagic);
    Put64(header, target.size());
    header += target;
    for (uint64_t v : {static_cast<uint64_t>(st.st_dev), static_cast<uint64_t>(st.st_ino),
                       static_cast<uint64_t>(st.st_size), static_cast<uint64_t>(content.size()),
                       Hash(content.data(), content.size())})
        Put64(header, v);
    for (uint64_t h : BlockHashes(old.get(), static_cast<uint64_t>(st.st_size))) Put64(header, h);

    // The note gets its name only once it is whole and flushed.
    Descriptor out;
    std::string temp;
#ifdef O_TMPFILE
    out = Descriptor(::open(folder_.c_str(), O_TMPFILE | O_WRONLY | O_CLOEXEC, 0600));
#endif
    // Without support for unnamed files a hidden named one is used, and a non-empty temp then
    // marks that there is a name to remove or rename.
    if (out.get() < 0) {
        temp = folder_ + "/." + HexKey(target) + ".XXXXXX";
        out = Descriptor(::mkstemp(temp.data()));
        if (!out.valid()) Throw(WriteError::Step::Open, errno);
    }
    // Callers pass errno as an argument, so it is read before unlink can change it.
    const auto fail = [&](WriteError::Step step, int error) {
        if (!temp.empty()) ::unlink(temp.c_str());
        Throw(step, error);
    };
    if (!WriteAll(out.get(), header.data(), header.size()) ||
        !WriteAll(out.get(), content.data(), content.size()))
        fail(WriteError::Step::Write, errno);
    if (::fsync(out.get()) != 0) fail(WriteError::Step::Sync, errno);
    if (temp.empty()) {
        ::unlink(note_.c_str());
        // Unlike rename, linkat does not replace an existing name, hence the removal of an earlier
        // note just before. The path under /proc is what gives the unnamed file a name.
        const std::string self = "/proc/self/fd/" + std::to_string(out.get());
        if (::linkat(AT_FDCWD, self.c_str(), AT_FDCWD, note_.c_str(), AT_SYMLINK_FOLLOW) != 0)
            fail(WriteError::Step::Rename, errno);
    } else if (::rename(temp.c_str(), note_.c_str()) != 0) {
        fail(WriteError::Step::Rename, errno);
    }
    // The note's name should be on disk before the caller changes the target; otherwise a crash
    // could leave a half-written file and no note to finish it from.
    SyncFolder(folder_);
}

// To be called only once the new content is flushed in the target, because until then the note
// holds the one complete copy.
void RewriteNote::Clear() {
    ::unlink(note_.c_str());
    SyncFolder(folder_);
}

// True only when the content was written again by this call. False covers a missing note, a
// discarded one and one left for later.
bool FinishPendingRewrite(const std::string& target) {
    const std::string folder = NoteFolder();
    if (folder.empty()) return false;
    std::error_code ec;
    const std::string resolved = std::filesystem::canonical(target, ec).string();
    if (ec) return false;
    const std::string name = NoteName(folder, resolved);
    struct stat st {};
    const Descriptor noteFd = OpenRegularFile(name, O_RDONLY, &st);
    if (!noteFd.valid()) return false;
    std::string bytes;
    try {
        bytes.resize(static_cast<size_t>(st.st_size));
    } catch (const std::exception&) {
        // A note too large for memory is left where it is, as is one that cannot be read in full
        // below.
        return false;
    }
    if (ReadAt(noteFd.get(), bytes.data(), bytes.size(), 0) != static_cast<ssize_t>(bytes.size()))
        return false;
    // Returns false so that a caller can discard the note and report that nothing was rewritten in
    // one statement.
    const auto drop = [&] {
        ::unlink(name.c_str());
        SyncFolder(folder);
        return false;
    };
    Note note;
    if (!Parse(bytes, note)) return drop();
    if (note.path != resolved) return false;  // another file's note under the same key

    const Descriptor file(::open(resolved.c_str(), O_RDWR | O_NONBLOCK | O_CLOEXEC));
    if (file.get() < 0) {
        // Not ours to finish now (no right to write it): the note waits for a reader who may.
        if (errno == EACCES || errno == EPERM || errno == EROFS) return false;
        return drop();
    }
    if (::fstat(file.get(), &st) != 0 || !S_ISREG(st.st_mode) ||
        static_cast<uint64_t>(st.st_dev) != note.device ||
        static_cast<uint64_t>(st.st_ino) != note.inode)
        return drop();  // the file was replaced since
    const auto size = static_cast<uint64_t>(st.st_size);
    uint64_t first = 0;
    if (!IsInterruptedRewrite(file.get(), size, note, first)) return drop();
    // Both tests are needed. After a shrink from 300 to 100 bytes killed before the cut, the first
    // 100 bytes match but the size is still 300, and the rewrite runs again to cut it.
    if (size == note.newSize && first == note.newSize) return drop();  // the rewrite had ended
    // The note stays after a failure, and a second interruption leaves a state of the same kind,
    // so a later call can try again.
    if (!Rewrite(file.get(), note.content)) return false;
    drop();
    return true;
}

}  // namespace files
