// Several PDF files put together into one, page after page, with their compressed streams copied
// as they are.
#pragma once

#include <QString>
#include <atomic>
#include <vector>

class QIODevice;

namespace report {

// Writes to `out` one PDF of the pages of `parts` in their order, with the document information
// (title, creator, dates) of the first. Returns false, having written part of it, once `stop` is
// set. Throws std::runtime_error when a part cannot be read or `out` cannot be written.
bool JoinPdfs(const std::vector<QString>& parts, QIODevice& out, const std::atomic<bool>& stop);

}  // namespace report
