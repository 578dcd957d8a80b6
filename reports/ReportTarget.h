// Whether a file that a report would be written to holds a collection, which a PDF must never
// replace.
#pragma once

#include <QString>

namespace reports {

// True when `file` exists and its first bytes are those of a database file in either form: the
// binary signature, or XML whose root is a packet. A file that cannot be read counts as one.
bool ReadsAsCollection(const QString& file);

}  // namespace reports
