// cdstool search: every entry whose description (or key) matches, in key order, with the line of
// the hit. Without options the matching is the editor's find-next, through its own scan.
#pragma once

#include <ostream>

#include "CommandLine.h"

namespace db {
class ClientDataSet;
}  // namespace db

namespace cdstool {

// Returns 0 when something matched, 1 when nothing did or the pattern is bad (message on `err`).
int Search(db::ClientDataSet& store, const Request& request, std::ostream& out, std::ostream& err);

}  // namespace cdstool
