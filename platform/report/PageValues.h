// The stored values that the pages of a plan show, read on the thread that owns the store, so that
// other threads can paint those pages without touching it.
#pragma once

#include <cstdint>
#include <string_view>
#include <unordered_map>

#include "report/PagePlan.h"
#include "report/Report.h"

namespace report {

class PageValues {
  public:
    // Reads the value of every data element of every band the pages of `plan` place, as views
    // into the report's store: valid while the store does not change. Store errors pass to the
    // caller.
    PageValues(const Report& report, const PagePlan& plan);

    // The value of `element` for `record`; throws std::logic_error for one no page shows.
    std::string_view Value(int64_t record, const Element& element) const;

  private:
    struct Key {
        int64_t record;
        const Element* element;
        bool operator==(const Key&) const = default;
    };
    struct KeyHash {
        size_t operator()(const Key& key) const;
    };

    std::unordered_map<Key, std::string_view, KeyHash> values_;
};

}  // namespace report
