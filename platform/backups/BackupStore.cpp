/*
 * Copies a file into a folder of its own and later finds, sorts and thins out the copies from what
 * the folder itself shows. A backup's time and sequence number live only in its file name, so the
 * name Keep writes and the form ParseName accepts must change together. Keep and Prune both rely
 * on the newest-first order of List: Keep looks at the front entry to see whether a backup is due,
 * and Prune hands the list to the retention rule and gets positions in it back.
 */
#include "BackupStore.h"

#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <system_error>

#include "files/FileClone.h"

namespace backups {
namespace fs = std::filesystem;
namespace {

constexpr size_t kTimeLength = 16;  // YYYYMMDDTHHMMSSZ

// Resolves links and dots so that different spellings of one path lead to the same backup folder.
// On an error the name comes back as given instead of an exception.
std::string FullName(const std::string& file) {
    std::error_code ec;
    const fs::path full = fs::weakly_canonical(fs::absolute(file, ec), ec);
    return ec ? file : full.string();
}

// FNV-1a in 64 bits: each byte is mixed in before the multiplication, which wraps modulo 2^64. The
// result is part of folder names on disk, so with other constants the existing backups would no
// longer be found.
uint64_t Fnv1a(const std::string& text) {
    uint64_t h = 0xCBF29CE484222325ull;
    for (const unsigned char c : text) {
        h ^= c;
        h *= 0x100000001B3ull;
    }
    return h;
}

struct NameParts {
    std::string stem;  // the name without its last extension
    std::string ext;   // ".cds", ".xml", or ""
};

// Only the last dot counts, so "a.b.cds" gives "a.b" and ".cds". A name whose only dot comes
// first, such as ".cds", is all stem.
NameParts PartsOf(const std::string& fullName) {
    const std::string name = fs::path(fullName).filename().string();
    const auto dot = name.find_last_of('.');
    if (dot == std::string::npos || dot == 0) return {name, ""};
    return {name.substr(0, dot), name.substr(dot)};
}

std::string TimeText(int64_t time) {
    const std::time_t t = static_cast<std::time_t>(time);
    std::tm tm{};
    ::gmtime_r(&t, &tm);
    char text[32];
    std::strftime(text, sizeof text, "%Y%m%dT%H%M%SZ", &tm);
    return text;
}

// The inverse of TimeText: "19700102T000000Z" gives 86400. The fixed length is checked first, so
// the indexing below stays inside the text.
std::optional<int64_t> ParseTime(const std::string& text) {
    if (text.size() != kTimeLength || text[8] != 'T' || text[15] != 'Z') return std::nullopt;
    std::tm tm{};
    int fields[6];
    const int offsets[6] = {0, 4, 6, 9, 11, 13};
    const int lengths[6] = {4, 2, 2, 2, 2, 2};
    for (int f = 0; f < 6; ++f) {
        int value = 0;
        for (int i = 0; i < lengths[f]; ++i) {
            const char c = text[size_t(offsets[f] + i)];
            if (c < '0' || c > '9') return std::nullopt;
            value = value * 10 + (c - '0');
        }
        fields[f] = value;
    }
    tm.tm_year = fields[0] - 1900;
    tm.tm_mon = fields[1] - 1;
    tm.tm_mday = fields[2];
    tm.tm_hour = fields[3];
    tm.tm_min = fields[4];
    tm.tm_sec = fields[5];
    // timegm reads the fields as UTC, as gmtime_r wrote them; mktime would shift them by the local
    // time zone.
    return int64_t(::timegm(&tm));
}

// "<stem>-<time>[-<n>]<ext>"; anything else in the folder is not ours to list.
std::optional<Backup> ParseName(const std::string& name, const NameParts& parts) {
    // This minimum keeps the index and the subtractions below in range and stops stem and
    // extension from overlapping. With stem "a" and extension ".cds" it is 1 + 1 + 16 + 4 = 22
    // characters.
    if (name.size() < parts.stem.size() + 1 + kTimeLength + parts.ext.size()) return std::nullopt;
    if (name.compare(0, parts.stem.size(), parts.stem) != 0 || name[parts.stem.size()] != '-')
        return std::nullopt;
    if (name.compare(name.size() - parts.ext.size(), parts.ext.size(), parts.ext) != 0)
        return std::nullopt;
    const std::string middle =
        name.substr(parts.stem.size() + 1, name.size() - parts.stem.size() - 1 - parts.ext.size());
    const auto time = ParseTime(middle.substr(0, std::min(middle.size(), kTimeLength)));
    if (!time) return std::nullopt;
    Backup backup;
    backup.time = *time;
    if (middle.size() > kTimeLength) {
        const std::string rest = middle.substr(kTimeLength);
        // What follows the time must be a dash and one to five digits, so n stays at or below
        // 99999 and cannot overflow.
        if (rest.size() < 2 || rest[0] != '-' || rest.size() > 6) return std::nullopt;
        int n = 0;
        for (size_t i = 1; i < rest.size(); ++i) {
            if (rest[i] < '0' || rest[i] > '9') return std::nullopt;
            n = n * 10 + (rest[i] - '0');
        }
        // The first backup of a second carries no number and keeps the default sequence 1, so a
        // written "-1" is not one of Keep's names.
        if (n < 2) return std::nullopt;
        backup.sequence = n;
    }
    return backup;
}

bool RegularNotEmpty(const std::string& file) {
    struct stat st {};
    return ::stat(file.c_str(), &st) == 0 && S_ISREG(st.st_mode) && st.st_size > 0;
}

}  // namespace

BackupStore::BackupStore(std::string root, Clock clock)
    : root_(std::move(root)), clock_(std::move(clock)) {}

int64_t BackupStore::SystemClock() {
    return std::chrono::duration_cast<std::chrono::seconds>(
               std::chrono::system_clock::now().time_since_epoch())
        .count();
}

std::string BackupStore::FolderFor(const std::string& file) const {
    const std::string full = FullName(file);
    // Sixteen zero-padded hex digits and the terminator.
    char hash[17];
    std::snprintf(hash, sizeof hash, "%016llx", static_cast<unsigned long long>(Fnv1a(full)));
    return (fs::path(root_) / (fs::path(full).filename().string() + "-" + hash)).string();
}

std::vector<Backup> BackupStore::List(const std::string& file) const {
    const NameParts parts = PartsOf(FullName(file));
    std::vector<Backup> found;
    std::error_code ec;
    // With no folder yet, the error code leaves the iterator at its end and the list stays empty.
    for (const auto& entry : fs::directory_iterator(FolderFor(file), ec)) {
        std::error_code typeError;
        // is_regular_file follows links, so a link to a regular file has to be turned away
        // separately.
        if (!entry.is_regular_file(typeError) || entry.is_symlink(typeError)) continue;
        auto backup = ParseName(entry.path().filename().string(), parts);
        if (!backup) continue;
        backup->path = entry.path().string();
        backup->size = entry.file_size(typeError);
        found.push_back(*backup);
    }
    std::sort(found.begin(), found.end(), [](const Backup& a, const Backup& b) {
        return a.time != b.time ? a.time > b.time : a.sequence > b.sequence;
    });
    return found;
}

std::optional<std::string> BackupStore::Keep(const std::string& file, bool forced) {
    if (!RegularNotEmpty(file)) return std::nullopt;
    const int64_t now = clock_();
    const auto existing = List(file);
    // With the last backup at 1000, a call at 1599 makes none and one at 1600 does. A newest
    // backup dated after now, as when the clock was set back, does not hold up a new one.
    if (!forced && !existing.empty() && now - existing.front().time < kRoutineInterval &&
        now >= existing.front().time)
        return std::nullopt;

    const std::string folder = FolderFor(file);
    std::error_code ec;
    fs::create_directories(folder, ec);
    if (ec) throw std::system_error(ec, folder);
    ::chmod(root_.c_str(), 0700);
    ::chmod(folder.c_str(), 0700);

    const NameParts parts = PartsOf(FullName(file));
    const std::string stamp = parts.stem + "-" + TimeText(now);
    const bool mayLink = files::ReplacedByRename(file);
    // EEXIST from the clone means the name is taken, so a second backup within one second gets
    // "-2", the next "-3", up to "-999". Other errors go straight to the caller.
    for (int n = 1; n < 1000; ++n) {
        std::string name = stamp;
        if (n > 1) name.append(1, '-').append(std::to_string(n));
        name += parts.ext;
        const std::string path = (fs::path(folder) / name).string();
        try {
            files::CloneFile(file, path, mayLink);
            return path;
        } catch (const std::system_error& e) {
            if (e.code().value() != EEXIST) throw;
        }
    }
    throw std::system_error(EEXIST, std::generic_category(), folder);
}

void BackupStore::DiscardIfSame(const std::string& backup, const std::string& file) {
    if (SameContent(backup, file)) {
        std::error_code ec;
        fs::remove(backup, ec);
    }
}

void BackupStore::Prune(const std::string& file) {
    const auto all = List(file);
    if (all.empty()) return;
    std::vector<Dated> dated;
    for (const auto& b : all) dated.push_back({b.time, b.size});
    struct stat st {};
    // A file that cannot be examined counts as size 0, which leaves the rule's floorBytes as the
    // size limit.
    const uint64_t current = ::stat(file.c_str(), &st) == 0 ? uint64_t(st.st_size) : 0;
    // dated was filled in the order of all, so the positions returned fit both. A backup that
    // cannot be removed is passed over and is considered again at the next Prune.
    for (const size_t i : ToRemove(dated, clock_(), current, rule)) {
        std::error_code ec;
        fs::remove(all[i].path, ec);
    }
}

bool SameContent(const std::string& a, const std::string& b) {
    std::error_code ec;
    const auto sizeA = fs::file_size(a, ec);
    if (ec) return false;
    const auto sizeB = fs::file_size(b, ec);
    if (ec || sizeA != sizeB) return false;
    std::ifstream inA(a, std::ios::binary), inB(b, std::ios::binary);
    if (!inA || !inB) return false;
    std::vector<char> bufA(1 << 20), bufB(1 << 20);
    // The last read usually comes up short and ends the loop, but its bytes are still compared
    // first, by the count actually read.
    while (inA && inB) {
        inA.read(bufA.data(), std::streamsize(bufA.size()));
        inB.read(bufB.data(), std::streamsize(bufB.size()));
        if (inA.gcount() != inB.gcount()) return false;
        if (!std::equal(bufA.begin(), bufA.begin() + inA.gcount(), bufB.begin())) return false;
    }
    // Reaching the end is normal; only a real read error makes the answer false here.
    return !inA.bad() && !inB.bad();
}

}  // namespace backups
