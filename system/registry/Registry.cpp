#include "registry/Registry.h"

#include <fcntl.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <optional>
#include <string>
#include <system_error>
#include <utility>

#include "files/AtomicWriter.h"
#include "files/Descriptor.h"
#include "registry/KeyPath.h"
#include "registry/ValueFile.h"

namespace fs = std::filesystem;

namespace registry {

namespace {

constexpr const char* kHiveFolder = "HKEY_CLASSES_ROOT";
// No key folder can have this name: key names are escaped so that '%' is always followed by two
// hex digits, and 'v' is not one.
constexpr const char* kValueFileName = "%value";

[[noreturn]] void FailCreate(std::string_view keyPath) {
    throw RegistryError("Failed to create key " + std::string(keyPath));
}
[[noreturn]] void FailSet() {
    throw RegistryError("Failed to set data for ''");
}
[[noreturn]] void FailGet() {
    throw RegistryError("Failed to get data for ''");
}

bool IsFolder(const fs::path& path) {
    std::error_code ec;
    return fs::is_directory(fs::symlink_status(path, ec));
}

// The folder of the key `name` inside `parent`: the one spelled exactly so, else the first (in
// byte order) whose name matches without regard to case.
std::optional<fs::path> FindKeyFolder(const fs::path& parent, std::string_view name) {
    const std::string folderName = FolderNameForKey(name);
    if (IsFolder(parent / folderName)) return parent / folderName;
    std::optional<fs::path> found;
    std::error_code ec;
    for (fs::directory_iterator it(parent, ec), end; !ec && it != end; it.increment(ec)) {
        const fs::path& candidate = it->path();
        const std::string candidateName = candidate.filename().string();
        if (!SameKeyName(candidateName, folderName) || !IsFolder(candidate)) continue;
        if (!found || candidateName < found->filename().string()) found = candidate;
    }
    return found;
}

std::optional<fs::path> LocateKey(const fs::path& root, std::string_view keyPath) {
    const auto names = SplitKeyPath(keyPath);
    if (!names) return std::nullopt;
    fs::path folder = root / kHiveFolder;
    if (!IsFolder(folder)) return std::nullopt;
    for (const std::string& name : *names) {
        auto next = FindKeyFolder(folder, name);
        if (!next) return std::nullopt;
        folder = std::move(*next);
    }
    return folder;
}

// Full access: the key's folder may be listed, entered and written by this process. Read access
// leaves out the writing.
bool HasAccess(const fs::path& folder, Access access) {
    const int mode = access == Access::Full ? R_OK | W_OK | X_OK : R_OK | X_OK;
    return faccessat(AT_FDCWD, folder.c_str(), mode, AT_EACCESS) == 0;
}

bool HasFullAccess(const fs::path& folder) {
    return HasAccess(folder, Access::Full);
}

fs::path CreateKeyFolder(const fs::path& root, std::string_view keyPath) {
    const auto names = SplitKeyPath(keyPath);
    if (!names) FailCreate(keyPath);
    fs::path folder = root / kHiveFolder;
    if (!IsFolder(folder)) {
        std::error_code ec;
        fs::create_directories(folder, ec);
        if (ec || !IsFolder(folder)) FailCreate(keyPath);
    }
    for (const std::string& name : *names) {
        if (auto existing = FindKeyFolder(folder, name)) {
            folder = std::move(*existing);
            continue;
        }
        folder /= FolderNameForKey(name);
        if (mkdir(folder.c_str(), 0777) != 0) FailCreate(keyPath);
    }
    if (!HasFullAccess(folder)) FailCreate(keyPath);
    return folder;
}

// Replaces the whole value file, so a reader sees either the old value or the new one, never part
// of a value. A key folder that may not be written refuses the value, as a read-only tree should.
void StoreValue(const fs::path& folder, std::uint32_t type, std::string_view data,
                const files::FailurePlan* failure) {
    if (data.size() > UINT32_MAX - kValueHeaderSize) FailSet();
    files::WriteOptions options;
    options.refuseReadOnly = false;
    options.allowInPlace = false;
    options.failure = failure;
    try {
        files::ReplaceFile((folder / kValueFileName).string(), SerializeValueFile(type, data),
                           options);
    } catch (const files::WriteError&) {
        FailSet();
    }
}

// The raw contents of the value file; nullopt when the key has no default value.
std::optional<std::string> ReadValueBytes(const fs::path& folder) {
    const fs::path file = folder / kValueFileName;
    const files::Descriptor fd = files::OpenRegularFile(file.string(), O_RDONLY);
    if (!fd.valid()) {
        if (errno == ENOENT) return std::nullopt;
        FailGet();
    }
    std::string bytes;
    char buffer[4096];
    while (true) {
        const ssize_t got = read(fd.get(), buffer, sizeof buffer);
        if (got < 0 && errno == EINTR) continue;
        if (got < 0) FailGet();
        if (got == 0) return bytes;
        bytes.append(buffer, static_cast<std::size_t>(got));
    }
}

}  // namespace

Registry::Registry(fs::path root, const files::FailurePlan* failure)
    : root_(std::move(root)), failure_(failure) {}

fs::path Registry::DefaultRoot() {
    // The base directory rules: a relative XDG_DATA_HOME is ignored like an unset one.
    if (const char* data = std::getenv("XDG_DATA_HOME"); data && *data == '/')
        return fs::path(data) / "registry";
    const char* home = std::getenv("HOME");
    if (!home || !*home) {
        const passwd* account = getpwuid(getuid());
        home = account ? account->pw_dir : "/";
    }
    return fs::path(home) / ".local" / "share" / "registry";
}

std::string Registry::ReadDefaultValue(std::string_view keyPath, Access access) const {
    const auto folder = LocateKey(root_, keyPath);
    if (!folder || !HasAccess(*folder, access)) return {};
    const auto bytes = ReadValueBytes(*folder);
    if (!bytes) return {};
    const auto parsed = ParseValueFile(*bytes);
    const auto* value = std::get_if<StoredValue>(&parsed);
    if (!value) FailGet();
    if (value->type != static_cast<std::uint32_t>(ValueType::String) &&
        value->type != static_cast<std::uint32_t>(ValueType::ExpandString))
        throw RegistryError("Invalid data type for ''");
    return value->data.substr(0, value->data.find('\0'));
}

void Registry::CreateKey(std::string_view keyPath) const {
    CreateKeyFolder(root_, keyPath);
}

void Registry::WriteDefaultValue(std::string_view keyPath, std::string_view text) const {
    std::string data(text);
    data += '\0';
    StoreValue(CreateKeyFolder(root_, keyPath), static_cast<std::uint32_t>(ValueType::String), data,
               failure_);
}

void Registry::WriteDefaultValueRaw(std::string_view keyPath, ValueType type,
                                    std::string_view data) const {
    StoreValue(CreateKeyFolder(root_, keyPath), static_cast<std::uint32_t>(type), data, failure_);
}

}  // namespace registry
