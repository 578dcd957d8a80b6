// The search texts of the key-search measurement: common, rare, accented, upper and lower case,
// and texts that match nothing.
#pragma once

#include <string>
#include <vector>

namespace db {
class ClientDataSet;
}  // namespace db

namespace bench {

struct SearchCase {
    std::string name;  // for the figures: letters, digits and '-' only
    std::string text;  // Windows-1250
    bool expectFound;  // worked out by scanning every key, independently of the store's search
};

// Cases for the collection open in `store` (some texts are taken from its keys).
std::vector<SearchCase> searchCases(db::ClientDataSet& store);

// Whether the current record's key begins with `text`, letter case ignored.
bool matchesPrefix(db::ClientDataSet& store, const std::string& text);

}  // namespace bench
