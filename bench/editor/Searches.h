// The editor's two searches on a large collection: key search steps typed into the search box,
// and find-next runs that find nothing over the last 100 000 records and over all of them.
#pragma once

#include <ostream>
#include <string>

#include "runner/ChildProcess.h"

struct Program;

namespace bench {

class RefusingDialogs;

// Prints the figures (name value lines) of both searches. Throws when a search ends anywhere but
// where it must.
// `file` is the collection file, which grep reads beside the find-next.
void measureSearches(Program& program, RefusingDialogs& dialogs, const std::string& file);

// The rows of the result table for the figures that measureSearches printed.
void searchTable(std::ostream& table, const Figures& figures);

}  // namespace bench
