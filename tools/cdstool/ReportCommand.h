// cdstool report: one of the editor's reports over a loaded store, written as a PDF file through
// the editor's layouts and paint pass, without a display.
#pragma once

#include <ostream>

#include "CommandLine.h"

namespace db {
class ClientDataSet;
}  // namespace db

namespace cdstool {

// Writes request.output; returns 0, or 1 with a message on `err` when the report has no page or
// request.output holds a collection (no file is written then). Store and file errors pass to the
// caller as exceptions.
int WriteReport(db::ClientDataSet& store, const Request& request, std::ostream& err);

}  // namespace cdstool
