// Finds and loads the data engine library (MIDAS.DLL) through the engine registration record.
//
// The program creates one EngineLoader and hands it by reference to every ClientDataSet; it must
// outlive them (and every engine object they made). Nothing is loaded until the first object is
// asked for. Then:
//   1. the default value of key 1 of the registration record is read, once;
//   2. when it holds text, that path is loaded exactly as stored, even when it names a missing or
//      unusable file (then the load fails);
//   3. when it has no readable value (missing, empty, wrong type, unreadable), the program
//      folder's MIDAS.DLL is asked to register itself (DllRegisterServer; failures ignored), then
//      MIDAS.DLL is loaded from the program folder, then from the folders of the system's library
//      search (LibrarySearch.h), each by its full path. The current folder is never tried.
// When nothing loads, or the library lacks DllGetClassObject: DbError EngineNotLoaded
// "Error loading MIDAS.DLL". A failed attempt is repeated at the next need; once a library has
// loaded it stays loaded for the loader's lifetime and the registry is not read again.
#pragma once

#include <filesystem>
#include <string>

#include "EngineFwd.h"
#include "EngineRef.h"

namespace db {

class EngineLoader {
  public:
    // The registry root of registry::Registry::DefaultRoot() and the folder of the running
    // executable.
    EngineLoader();
    EngineLoader(std::filesystem::path registryRoot, std::filesystem::path programFolder);
    ~EngineLoader();  // leaves the library loaded
    EngineLoader(const EngineLoader&) = delete;
    EngineLoader& operator=(const EngineLoader&) = delete;

    // Loads the library if not yet loaded; DbError EngineNotLoaded when it cannot.
    void Load();
    bool IsLoaded() const { return handle_ != nullptr; }

    // The name handed to the system loader ("" until loaded), and the file that it resolved to.
    const std::string& LoadedName() const { return loadedName_; }
    std::filesystem::path LoadedFile() const;

    // New engine objects (one reference each, owned by the result). Loads first if needed.
    // DbError EngineNotLoaded when no library loads, Engine when the library refuses the object.
    EngineRef<midas::IDSBase> CreateBase();
    EngineRef<midas::IDSCursor> CreateCursor();

    // The folder of /proc/self/exe.
    static std::filesystem::path ExecutableFolder();

    // DllGetClassObject's type (checked against the engine's header where it is defined).
    using ClassObjectFn = midas::Result (*)(const midas::Guid* clsid, const midas::Guid* iid,
                                            void** out);

  private:
    void* CreateObject(const midas::Guid& clsid, const midas::Guid& iid);
    bool TryOpen(const std::string& name, bool registerFirst = false);

    std::filesystem::path registryRoot_;
    std::filesystem::path programFolder_;
    void* handle_ = nullptr;
    ClassObjectFn getClassObject_ = nullptr;
    std::string loadedName_;
};

}  // namespace db
