// Runs one cdstool request on the record store. Output goes to `out`, messages to `err`;
// returns the exit status (0 done, 1 failed). Store errors pass as DbError to the caller.
#pragma once

#include <ostream>

#include "CommandLine.h"
#include "db/EngineLoader.h"

namespace cdstool {

int Run(const Request& request, db::EngineLoader& engine, std::ostream& out, std::ostream& err);

}  // namespace cdstool
