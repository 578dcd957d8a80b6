/*
 * Duplicates a file under a free name by the cheapest means that works: a hard link if the caller
 * permits one, then a reflink, then a byte copy. CloneFile drives this and falls back to CopyInto,
 * then flushes the folder so that the new name lasts. CopyToFreeName runs CloneFile on one
 * candidate name after another and relies on the EEXIST code it throws to move on.
 */
#include "FileClone.h"

#include <fcntl.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <vector>

#include "files/Descriptor.h"

namespace files {
namespace {

[[noreturn]] void Fail(int error, const std::string& what) {
    throw std::system_error(error, std::generic_category(), what);
}

// The name "a.txt" gives ".", "/a.txt" gives "/" and "/x/a.txt" gives "/x".
std::string FolderOf(const std::string& path) {
    const auto slash = path.find_last_of('/');
    if (slash == std::string::npos) return ".";
    return slash == 0 ? "/" : path.substr(0, slash);
}

void SyncFolder(const std::string& path) {
    Descriptor folder(::open(FolderOf(path).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (folder.get() >= 0) ::fsync(folder.get());
}

bool CopyBytes(int from, int to) {
    // copy_file_range lets the file system share or copy blocks without passing them through us.
    for (;;) {
        const ssize_t n = ::copy_file_range(from, nullptr, to, nullptr, size_t(1) << 30, 0);
        if (n == 0) return true;
        if (n > 0) continue;
        if (errno == EINTR) continue;
        // The call does not serve this pair of files. Both descriptors keep their own positions,
        // so the loop below goes on from the bytes already copied.
        if (errno == EXDEV || errno == EINVAL || errno == ENOSYS || errno == EOPNOTSUPP) break;
        return false;
    }
    std::vector<char> buffer(1 << 20);
    for (;;) {
        const ssize_t n = ::read(from, buffer.data(), buffer.size());
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) return false;
        if (n == 0) return true;
        for (ssize_t done = 0; done < n;) {
            const ssize_t w = ::write(to, buffer.data() + done, size_t(n - done));
            if (w < 0 && errno == EINTR) continue;
            if (w < 0) return false;
            done += w;
        }
    }
}

// O_EXCL with O_CREAT: a name that is taken, a link even where it points at nothing, refuses.
CloneKind CopyInto(const std::string& source, const std::string& target) {
    const Descriptor from = OpenRegularFile(source, O_RDONLY);
    if (!from.valid()) Fail(errno, source);
    Descriptor to(
        ::open(target.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600));
    if (to.get() < 0) Fail(errno, target);
    CloneKind kind = CloneKind::Reflink;
    bool ok = ::ioctl(to.get(), FICLONE, from.get()) == 0;
    if (!ok) {
        kind = CloneKind::Copy;
        ::lseek(from.get(), 0, SEEK_SET);
        ok = CopyBytes(from.get(), to.get());
    }
    if (ok && ::fsync(to.get()) != 0) ok = false;
    if (!ok) {
        // Saved first, because unlink may overwrite errno.
        const int error = errno;
        ::unlink(target.c_str());
        Fail(error, target);
    }
    return kind;
}

}  // namespace

CloneKind CloneFile(const std::string& source, const std::string& target, bool mayLink) {
    if (mayLink) {
        // AT_SYMLINK_FOLLOW: a collection reached through a link keeps the file it names.
        if (::linkat(AT_FDCWD, source.c_str(), AT_FDCWD, target.c_str(), AT_SYMLINK_FOLLOW) == 0) {
            SyncFolder(target);
            return CloneKind::Link;
        }
        // A taken name would stop the copy as well. Other refusals, such as a target on another
        // file system, fall through to it.
        if (errno == EEXIST) Fail(errno, target);
    }
    const CloneKind kind = CopyInto(source, target);
    SyncFolder(target);
    return kind;
}

std::string CopyToFreeName(const std::string& source, const std::string& base) {
    for (int n = 1;; ++n) {
        const std::string name = n == 1 ? base + ".bak" : base + "." + std::to_string(n) + ".bak";
        try {
            // No link here: the backup needs an inode of its own, or a rewrite of the source in
            // place would change it too.
            CloneFile(source, name, false);
            return name;
        } catch (const std::system_error& e) {
            // Creation itself tests the name, which leaves no gap between a check and the use of
            // its result.
            if (e.code().value() != EEXIST || n >= 1000) throw;
        }
    }
}

bool ReplacedByRename(const std::string& path) {
    // The writer replaces the file a link names, in that file's folder.
    char* resolved = ::realpath(path.c_str(), nullptr);
    // A path that cannot be resolved, such as a file not yet there, is judged by its own folder.
    const std::string file = resolved != nullptr ? resolved : path;
    std::free(resolved);
    return ::access(FolderOf(file).c_str(), W_OK) == 0;
}

}  // namespace files
