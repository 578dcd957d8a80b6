// cdstool export: a collection as a web site, Markdown notes, or a TSV or CSV file.
#pragma once

#include <ostream>

#include "CommandLine.h"

namespace db {
class ClientDataSet;
}  // namespace db

namespace cdstool {

// Returns 0, or 1 with a message on `err` when OUT is refused or cannot be written; then no file
// of the export is left behind and no file that was there before is touched.
int Export(db::ClientDataSet& store, const Request& request, std::ostream& err);

}  // namespace cdstool
