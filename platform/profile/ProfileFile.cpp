#include "profile/ProfileFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <optional>
#include <system_error>

#include "files/AtomicWriter.h"
#include "files/Descriptor.h"
#include "files/PendingRewrite.h"
#include "profile/ProfileText.h"

namespace profile {
namespace {

// A settings file holds a few short lines; anything larger is not one, and reading it whole could
// take all memory (a link to /dev/zero).
constexpr size_t kMaxSize = size_t{1} << 20;

// The content of a regular file of at most kMaxSize bytes; nothing for anything else, so that a
// named pipe or a device never blocks the start or fills memory. A rewrite left pending by a
// killed writer is finished first.
std::optional<std::string> ReadContent(const std::filesystem::path& file) {
    files::FinishPendingRewrite(file.string());
    struct stat st {};
    const files::Descriptor descriptor = files::OpenRegularFile(file.string(), O_RDONLY, &st);
    if (!descriptor.valid() || static_cast<uint64_t>(st.st_size) > kMaxSize) return std::nullopt;
    const int fd = descriptor.get();
    std::string bytes;
    char buffer[1 << 16];
    for (;;) {
        const ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) return std::nullopt;
        if (n == 0) return bytes;
        bytes.append(buffer, static_cast<size_t>(n));
        if (bytes.size() > kMaxSize) return std::nullopt;  // grew while read
    }
}

bool HasLineBreak(std::string_view text) {
    return text.find_first_of("\r\n") != text.npos;
}

bool CanHoldSection(std::string_view section) {
    return !section.empty() && !HasLineBreak(section) && section.find(']') == section.npos;
}

// The reader ends a name at the first "=", and a line beginning with "[" or ";" is never read as
// an entry.
bool CanHoldKey(std::string_view key) {
    return !key.empty() && !HasLineBreak(key) && key.find('=') == key.npos && key.front() != '[' &&
           key.front() != ';';
}

// Writes go to the file a link points at, so the link stays a link.
std::filesystem::path ResolveLinks(const std::filesystem::path& file) {
    std::error_code error;
    if (!std::filesystem::is_symlink(file, error)) return file;
    const std::filesystem::path resolved = std::filesystem::weakly_canonical(file, error);
    return error ? file : resolved;
}

}  // namespace

ProfileFile::ProfileFile(const std::filesystem::path& fileName, const files::FailurePlan* failure)
    : failure_(failure) {
    std::error_code error;
    // Fixed here, so a later change of the working directory does not lead to another file. If
    // that fails, the name is kept as given.
    fileName_ = std::filesystem::absolute(fileName, error);
    if (error) fileName_ = fileName;
}

std::string ProfileFile::ReadString(std::string_view section, std::string_view key,
                                    std::string_view defaultValue) const {
    const std::optional<std::string> content = ReadContent(fileName_);
    std::optional<std::string> value;
    // A key with an empty value yields an engaged, empty string, so the default is not used for
    // it.
    if (content) value = FindValue(*content, section, key);
    return value ? *value : std::string(defaultValue);
}

int ProfileFile::ReadInteger(std::string_view section, std::string_view key,
                             int defaultValue) const {
    const std::optional<std::string> content = ReadContent(fileName_);
    if (!content) return defaultValue;
    const std::optional<std::string> text = FindValue(*content, section, key);
    if (!text) return defaultValue;
    return ParseInteger(*text).value_or(defaultValue);
}

void ProfileFile::WriteString(std::string_view section, std::string_view key,
                              std::string_view value) {
    if (!CanHoldSection(section) || !CanHoldKey(key) || !CanHoldValue(value)) FailWrite();
    const std::filesystem::path target = ResolveLinks(fileName_);
    std::error_code error;
    const bool exists = std::filesystem::exists(target, error);
    std::optional<std::string> content = exists ? ReadContent(target) : std::string();
    // An existing file that cannot be read is not replaced: its content would be lost.
    if (error || !content) FailWrite();
    files::WriteOptions options;
    options.failure = failure_;
    try {
        files::ReplaceFile(target.string(), SetValue(*content, section, key, value), options);
    } catch (const files::WriteError&) {
        FailWrite();
    }
}

void ProfileFile::WriteInteger(std::string_view section, std::string_view key, int value) {
    WriteString(section, key, std::to_string(value));
}

bool ProfileFile::CanHoldValue(std::string_view value) {
    return !HasLineBreak(value);
}

void ProfileFile::FailWrite() const {
    throw ProfileError("Unable to write to " + fileName_.string());
}

}  // namespace profile
