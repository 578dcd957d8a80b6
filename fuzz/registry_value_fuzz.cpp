// Any bytes as a key's default value file: the registry answers with text or with one of its two
// read errors, and nothing else.
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>

#include "registry/Registry.h"
#include "registry/ValueFile.h"

namespace {

constexpr const char* kKey = "CLSID\\{9E8D2FA1-591C-11D0-BF52-0020AF32BD64}\\InProcServer32";

// One registry in a temporary folder for the whole run, removed at exit.
struct TemporaryRegistry {
    TemporaryRegistry() {
        std::string pattern = (std::filesystem::temp_directory_path() / "zb-fuzz-XXXXXX").string();
        root = mkdtemp(pattern.data());
        registry::Registry(root).CreateKey(kKey);
    }
    ~TemporaryRegistry() {
        std::error_code ignored;
        std::filesystem::remove_all(root, ignored);
    }
    std::filesystem::path root;
};

const std::filesystem::path& Root() {
    static const TemporaryRegistry temporary;
    return temporary.root;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    const auto parsed = registry::ParseValueFile(bytes);
    if (const auto* value = std::get_if<registry::StoredValue>(&parsed);
        value && registry::SerializeValueFile(value->type, value->data) != bytes)
        std::abort();  // what parses must be written back byte for byte

    const std::filesystem::path file = Root() / "HKEY_CLASSES_ROOT" / "CLSID" /
                                       "{9E8D2FA1-591C-11D0-BF52-0020AF32BD64}" / "InProcServer32" /
                                       "%value";
    std::ofstream(file, std::ios::binary | std::ios::trunc)
        .write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    try {
        const std::string text = registry::Registry(Root()).ReadDefaultValue(kKey);
        if (text.find('\0') != std::string::npos) std::abort();
    } catch (const registry::RegistryError& e) {
        const std::string_view message = e.what();
        if (message != "Invalid data type for ''" && message != "Failed to get data for ''")
            std::abort();
    }
    return 0;
}
