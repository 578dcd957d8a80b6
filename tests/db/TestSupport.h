// Shared helpers for the record store tests: temporary folders, the built engine, small stores.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "db/ClientDataSet.h"
#include "db/EngineLoader.h"

namespace dbtest {

// A fresh folder under the system's temporary folder, removed with everything in it at the end.
class TempDir {
  public:
    TempDir();
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;
    const std::filesystem::path& path() const { return path_; }
    std::filesystem::path operator/(const std::string& name) const { return path_ / name; }

  private:
    std::filesystem::path path_;
};

// The MIDAS.DLL of this build.
std::filesystem::path BuiltEngine();

std::string ReadFile(const std::filesystem::path& file);
void WriteFile(const std::filesystem::path& file, const std::string& bytes);

// A tiny but complete bitmap file (1x1 pixel, 24 bits).
std::string SmallBitmap();

// Registry root whose key 1 names the built engine, and a loader over it.
class EngineFixture {
  public:
    EngineFixture();
    db::EngineLoader& engine() { return *engine_; }
    const TempDir& dir() const { return dir_; }

    // A store with the built-in definitions, opened from the empty packet, holding `keys`.
    std::unique_ptr<db::ClientDataSet> OpenStore(const std::vector<std::string>& keys = {});

  private:
    TempDir dir_;
    std::unique_ptr<db::EngineLoader> engine_;
};

void AddRecord(db::ClientDataSet& store, const std::string& key, const std::string& rtf = "",
               const std::string& picture = "");
std::vector<std::string> Keys(db::ClientDataSet& store);
std::string CurrentKey(db::ClientDataSet& store);

}  // namespace dbtest
