// Our side: the record store over the real engine library, loaded at run time as the editor loads
// it (through the registration record).
#pragma once

#include <filesystem>
#include <memory>
#include <string>

#include "../data/Entries.h"
#include "db/ClientDataSet.h"
#include "db/EngineLoader.h"

namespace bench {

class StoreSide {
  public:
    // `registryRoot` is where the engine finds (or writes) its registration record; the engine
    // library is taken from the folder of the running program.
    explicit StoreSide(const std::filesystem::path& registryRoot);

    db::ClientDataSet& store() { return *store_; }

    // Starts from the built-in empty collection.
    void openEmpty();
    // Appends, fills and posts one entry, as the editor's dialog does.
    void post(const Entry& entry);

    // Loads a file; the store opens with its first record current.
    void load(const std::string& path);
    void save(const std::string& path) { store_->SaveToFile(path); }

    // The entry whose key is exactly `key`, read back from the store; throws when there is none.
    Entry find(const std::string& key);

  private:
    void bindFields();

    db::EngineLoader engine_;
    std::unique_ptr<db::ClientDataSet> store_;
    db::Field* key_ = nullptr;
    db::Field* rtf_ = nullptr;
    db::Field* picture_ = nullptr;
};

}  // namespace bench
