/*
 * Finds the file that a loaded address belongs to and writes its full path as the default value of
 * each engine key, turning every failure into kRegisterFailed.
 */
#include "com/SelfRegistration.h"

#include <dlfcn.h>

#include <filesystem>

#include "registry/Registry.h"

namespace midas::com {

Result RegisterLibrary(const void* addressInLibrary) noexcept {
    try {
        Dl_info info{};
        if (dladdr(addressInLibrary, &info) == 0 || info.dli_fname == nullptr)
            return kRegisterFailed;
        std::error_code ec;
        // The loader's name may be relative, which would mean nothing to a process in another
        // directory.
        std::filesystem::path path =
            std::filesystem::weakly_canonical(std::filesystem::absolute(info.dli_fname, ec), ec);
        if (ec) return kRegisterFailed;
        const registry::Registry registry(registry::Registry::DefaultRoot());
        for (const char* key : registry::kEngineKeys)
            registry.WriteDefaultValue(key, path.string());
        return kOk;
    } catch (...) {
        return kRegisterFailed;
    }
}

}  // namespace midas::com
