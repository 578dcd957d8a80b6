/*
 * Collects, in one pass over a plan, a view of each stored value its bands show, keyed by record
 * and element. The constructor does all the access to the store; Value afterwards only searches
 * the finished map, so painting threads can share one object as long as the store stays unchanged
 * and the report's elements stay alive.
 */
#include "report/PageValues.h"

#include <functional>
#include <stdexcept>

#include "db/ClientDataSet.h"

namespace report {

namespace {

bool HoldsStoredValue(ElementKind kind) {
    return kind == ElementKind::DataText || kind == ElementKind::DataPicture ||
           kind == ElementKind::DataRichText;
}

}  // namespace

size_t PageValues::KeyHash::operator()(const Key& key) const {
    return std::hash<int64_t>()(key.record) * 31 + std::hash<const Element*>()(key.element);
}

PageValues::PageValues(const Report& report, const PagePlan& plan) {
    db::ClientDataSet& store = report.DataSet();
    std::unordered_map<const Element*, int> fields;
    for (const PlannedPage& page : plan.pages) {
        for (const PlacedBand& placed : page.bands) {
            if (placed.record < 0) continue;
            for (const auto& element : placed.band->Elements()) {
                if (!HoldsStoredValue(element->kind)) continue;
                const auto [value, added] = values_.try_emplace({placed.record, element.get()});
                // A band split across pages is placed several times with the same record, but its
                // values are read once.
                if (!added) continue;
                auto field = fields.find(element.get());
                // The field is looked up by name once per element and its index reused for all
                // further records.
                if (field == fields.end())
                    field = fields.emplace(element.get(), store.FieldByName(element->field).Index())
                                .first;
                value->second = store.ValueViewAt(placed.record, field->second);
            }
        }
    }
}

// The element is matched by address, so it must be the very object the plan's bands hold, not a
// copy.
std::string_view PageValues::Value(int64_t record, const Element& element) const {
    const auto value = values_.find({record, &element});
    if (value == values_.end())
        throw std::logic_error("the value of " + element.name + " for record " +
                               std::to_string(record) + " was not read ahead");
    return value->second;
}

}  // namespace report
