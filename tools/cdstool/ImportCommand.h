// cdstool import: the entries of a TSV, CSV or StarDict file or of a folder added to a collection
// in one save, under the store's key rules.
#pragma once

#include <ostream>

#include "CommandLine.h"
#include "db/EngineLoader.h"

namespace cdstool {

// Returns 0 when entries were added or replaced and none was skipped; 1 when the source cannot
// be read (nothing saved) or entries were skipped (the others are saved); 2 when the source's
// format cannot be told. Skipped entries and the closing count go to `err` and `out`.
int Import(db::EngineLoader& engine, const Request& request, std::ostream& out, std::ostream& err);

}  // namespace cdstool
