// The fast part of find-next: the descriptions of the records that follow, read by position as
// the plain text that the description view would show, searched with the view's own matching
// rules. Only the record with the hit needs to be loaded into the view afterwards.
#pragma once

#include <QString>
#include <cstdint>
#include <functional>

#include "textfind/TextFind.h"

namespace db {
class ClientDataSet;
}

namespace search {

struct ScanResult {
    enum Outcome { Found, NotFound, Stopped };
    Outcome outcome = NotFound;
    // Found: the record with the hit; Stopped: the record reached, not yet searched.
    int64_t position = -1;
};

// Searches the whole description (from character 0) of each record from `from` on, in key order,
// for `what`. `field` is the description's field number; -1 (no such field) finds nothing.
// `keepGoing(position)` is asked between records now and then; false stops the scan there.
ScanResult ScanDescriptions(const db::ClientDataSet& cds, int field, int64_t from,
                            const QString& what, textfind::FindFlags flags,
                            const std::function<bool(int64_t)>& keepGoing);

}  // namespace search
