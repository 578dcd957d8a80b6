// One change that reached the collection, as the store reports it to its change listener: what a
// replay onto the same collection needs to make the same change again, and to check that it is
// the same collection.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace db {

struct StoreChange {
    enum class Kind : uint8_t { Insert = 1, Modify = 2, Delete = 3, Empty = 4 };

    Kind kind = Kind::Empty;
    // Modify, Delete: the record's place in key order before the change, and its key then.
    int64_t position = -1;
    std::optional<std::string> oldKey;
    // Insert, Modify: the record's place in key order after the post, and all its values.
    int64_t newPosition = -1;
    std::vector<std::optional<std::string>> values;

    bool operator==(const StoreChange&) const = default;
};

}  // namespace db
