// The crash trial of a save in place: the collection's folder may not be written, its file may.
// The child saves as an account that cannot write the folder (root gives up its rights for
// "nobody"), so the writer takes its in-place path with its note; after each kill the next
// reader's recovery (what every load runs first) must leave exactly the old or the new content,
// and no note behind.
#pragma once

#include <filesystem>
#include <functional>
#include <string>

namespace db {
class EngineLoader;
}

namespace stress {

struct InPlaceTrial {
    std::string name;
    std::filesystem::path target;
    std::function<void()> writeNew;        // run in the child
    std::function<void()> putOld;          // in the parent
    std::function<std::string()> content;  // after recovery; a note left over reads as neither
    std::string oldContent;
    std::string newContent;
};

// A collection of `entries` bench entries (old) and one more (new), in `dir`/inplace.
InPlaceTrial MakeInPlaceTrial(db::EngineLoader& engine, const std::filesystem::path& dir,
                              size_t entries);

}  // namespace stress
