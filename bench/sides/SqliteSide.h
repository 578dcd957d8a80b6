// The peer: the same rows in an SQLite file (key TEXT, rtf BLOB, picture BLOB, an index on key).
#pragma once

#include <string>
#include <vector>

#include "../data/Entries.h"

namespace bench {

// Writes a fresh file (an existing one is removed first) in one transaction: table, rows, then
// the key index. SQLite's default durability applies, so the commit is synced to disk.
void sqliteWrite(const std::string& path, const std::vector<Entry>& entries);

// Reads every row in key order and copies its values into memory.
std::vector<Entry> sqliteReadAll(const std::string& path);

}  // namespace bench
