#include "EngineLoader.h"

#include <dlfcn.h>
#include <link.h>
#include <sys/stat.h>
#include <unistd.h>

#include <type_traits>

#include "DbError.h"
#include "LibrarySearch.h"
#include "files/ExecutableFile.h"
#include "midas/dsintf.h"
#include "registry/Registry.h"

namespace db {
namespace {

static_assert(std::is_same_v<DllGetClassObjectFn, EngineLoader::ClassObjectFn>);

constexpr const char* kLibraryName = "MIDAS.DLL";

DbError LoadError() {
    return DbError(ErrorCode::EngineNotLoaded, "Error loading MIDAS.DLL");
}

// Key 1's default value, or "" when it has none that can be read as text. Only reading: an
// account that may not write the registry still finds the engine it names.
std::string ReadKeyOne(const std::filesystem::path& root) {
    try {
        return registry::Registry(root).ReadDefaultValue(registry::kEngineKeys[0],
                                                         registry::Access::Read);
    } catch (const std::exception&) {
        return {};
    }
}

// Only a readable regular file named by its full path may be loaded from the registry. A relative
// name would be resolved against the current folder or the library search path, not the file the
// value names; a folder or a device fails or, for a pipe, blocks the start-up for ever. A file
// without any read permission bit is refused even for an account that could read it anyway.
bool IsLoadableFile(const std::string& name) {
    struct stat info {};
    if (name.empty() || name.front() != '/') return false;
    if (::stat(name.c_str(), &info) != 0 || !S_ISREG(info.st_mode)) return false;
    return (info.st_mode & (S_IRUSR | S_IRGRP | S_IROTH)) != 0 && ::access(name.c_str(), R_OK) == 0;
}

}  // namespace

EngineLoader::EngineLoader()
    : EngineLoader(registry::Registry::DefaultRoot(), ExecutableFolder()) {}

EngineLoader::EngineLoader(std::filesystem::path registryRoot, std::filesystem::path programFolder)
    : registryRoot_(std::move(registryRoot)), programFolder_(std::move(programFolder)) {}

// The library stays loaded until the process ends: engine objects or their static state may still
// be in use by whoever outlived us, and unloading it buys nothing.
EngineLoader::~EngineLoader() = default;

std::filesystem::path EngineLoader::ExecutableFolder() {
    return files::ExecutableFile().parent_path();
}

bool EngineLoader::TryOpen(const std::string& name, bool registerFirst) {
    void* h = dlopen(name.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!h) return false;
    if (registerFirst) {
        // Lets the library write its registration; whatever goes wrong there is ignored.
        if (auto reg = reinterpret_cast<DllRegisterServerFn>(dlsym(h, "DllRegisterServer"))) reg();
    }
    auto fn = reinterpret_cast<DllGetClassObjectFn>(dlsym(h, "DllGetClassObject"));
    if (!fn) {
        dlclose(h);
        return false;
    }
    handle_ = h;
    getClassObject_ = fn;
    loadedName_ = name;
    return true;
}

void EngineLoader::Load() {
    if (handle_) return;
    const std::string registered = ReadKeyOne(registryRoot_);
    if (!registered.empty()) {
        // Used as stored, even when a usable copy lies elsewhere: that is what the registration
        // tool repairs.
        if (!IsLoadableFile(registered) || !TryOpen(registered)) throw LoadError();
        return;
    }
    if (!programFolder_.empty()) {
        // The library writes its registration into the user's registry only, so a loader that
        // reads another one (a test, a tool with a private registry) must not let it.
        const bool userRegistry = registryRoot_ == registry::Registry::DefaultRoot();
        if (TryOpen((programFolder_ / kLibraryName).string(), userRegistry)) return;
    }
    // The system's library search, walked here so that only full paths reach the loader: a bare
    // name would let an empty or relative entry of LD_LIBRARY_PATH load from the current folder.
    for (const std::string& folder : LibrarySearchFolders()) {
        const std::string candidate = folder + "/" + kLibraryName;
        if (IsLoadableFile(candidate) && TryOpen(candidate)) return;
    }
    throw LoadError();
}

std::filesystem::path EngineLoader::LoadedFile() const {
    if (!handle_) return {};
    link_map* map = nullptr;
    if (dlinfo(handle_, RTLD_DI_LINKMAP, &map) != 0 || !map || !map->l_name) return {};
    return map->l_name;
}

void* EngineLoader::CreateObject(const midas::Guid& clsid, const midas::Guid& iid) {
    Load();
    midas::IClassFactory* factory = nullptr;
    if (getClassObject_(&clsid, &midas::kIidClassFactory, reinterpret_cast<void**>(&factory)) !=
            midas::kOk ||
        !factory)
        throw DbError(ErrorCode::Engine, "The data engine offers no class factory");
    EngineRef<midas::IClassFactory> holder(factory);
    void* object = nullptr;
    if (factory->CreateInstance(nullptr, iid, &object) != midas::kOk || !object)
        throw DbError(ErrorCode::Engine, "The data engine could not create its object");
    return object;
}

EngineRef<midas::IDSBase> EngineLoader::CreateBase() {
    return EngineRef<midas::IDSBase>(
        static_cast<midas::IDSBase*>(CreateObject(midas::kClsidDSBase, midas::kIidDSBase)));
}

EngineRef<midas::IDSCursor> EngineLoader::CreateCursor() {
    return EngineRef<midas::IDSCursor>(
        static_cast<midas::IDSCursor*>(CreateObject(midas::kClsidDSCursor, midas::kIidDSCursor)));
}

}  // namespace db
