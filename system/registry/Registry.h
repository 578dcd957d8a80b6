// The registry substitute: keys under HKEY_CLASSES_ROOT kept as folders on the file system.
// The layout on disk is described in docs/registry.md.
//
// A Registry object stands for one registry access: create it for one sequence of reads or writes
// and let it go at the end. Key paths use backslashes, relative to HKEY_CLASSES_ROOT, e.g.
// "CLSID\\{9E8D2FA1-591C-11D0-BF52-0020AF32BD64}\\InProcServer32".
#pragma once

#include <filesystem>
#include <stdexcept>
#include <string>
#include <string_view>

namespace files {
struct FailurePlan;
}

namespace registry {

// Raised with the registry's own texts: "Failed to create key %s", "Failed to set data for '%s'",
// "Invalid data type for '%s'", "Failed to get data for '%s'".
class RegistryError : public std::runtime_error {
  public:
    using std::runtime_error::runtime_error;
};

// Value types as the registry knows them; only String and ExpandString hold text.
enum class ValueType {
    None = 0,
    String = 1,
    ExpandString = 2,
    Binary = 3,
    DWord = 4,
    MultiString = 7
};

// What a key is opened for. The registration tool opens every key for full access, reading and
// writing alike; a caller that only reads asks for read access, which a read-only tree grants.
enum class Access { Full, Read };

class Registry {
  public:
    // `root` is the folder that holds HKEY_CLASSES_ROOT/. `failure` (tests) makes value writes
    // fail as a failing disk would.
    explicit Registry(std::filesystem::path root, const files::FailurePlan* failure = nullptr);

    // $XDG_DATA_HOME/registry, or ~/.local/share/registry when XDG_DATA_HOME is unset or empty.
    static std::filesystem::path DefaultRoot();

    // The key's default value as text: empty when the key is missing, cannot be opened with
    // `access`, or has no default value; string data up to its first zero character. Other types:
    // RegistryError "Invalid data type for ''"; unreadable data: "Failed to get data for ''".
    std::string ReadDefaultValue(std::string_view keyPath, Access access = Access::Full) const;

    // Creates the key and every missing key above it; nothing already there changes.
    // RegistryError "Failed to create key <keyPath>".
    void CreateKey(std::string_view keyPath) const;

    // Creates the key if needed and stores `text` as its default value, plain string type.
    // RegistryError "Failed to create key <keyPath>" or "Failed to set data for ''".
    void WriteDefaultValue(std::string_view keyPath, std::string_view text) const;

    // Stores a default value of any type and raw data (for tools and tests).
    void WriteDefaultValueRaw(std::string_view keyPath, ValueType type,
                              std::string_view data) const;

    const std::filesystem::path& root() const { return root_; }

  private:
    std::filesystem::path root_;
    const files::FailurePlan* failure_;
};

// The five keys of the engine registration record, key 1 first.
inline constexpr const char* kEngineKeys[] = {
    "CLSID\\{9E8D2FA1-591C-11D0-BF52-0020AF32BD64}\\InProcServer32",
    "CLSID\\{9E8D2FA3-591C-11D0-BF52-0020AF32BD64}\\InProcServer32",
    "CLSID\\{9E8D2FA5-591C-11D0-BF52-0020AF32BD64}\\InProcServer32",
    "CLSID\\{9E8D2FA7-591C-11D0-BF52-0020AF32BD64}\\InProcServer32",
    "TypeLib\\{83F57D68-CA9A-11D2-9088-00C04FA35CFA}\\1.0\\0\\win32",
};

}  // namespace registry
