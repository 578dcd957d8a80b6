/*
 * Writes entries into a new SQLite database file and reads them back in key order. Both directions
 * share helpers that return owning pointers and turn a failed open, exec or prepare into an
 * exception with SQLite's message. Each function declares its connection before its statement, so
 * the statement is finalized first; sqlite3_close refuses a connection that still has one.
 */
#include "SqliteSide.h"

#include <sqlite3.h>

#include <cstdio>
#include <memory>
#include <stdexcept>

namespace bench {

namespace {

struct DbCloser {
    void operator()(sqlite3* db) const { sqlite3_close(db); }
};
struct StatementFinalizer {
    void operator()(sqlite3_stmt* s) const { sqlite3_finalize(s); }
};
using Db = std::unique_ptr<sqlite3, DbCloser>;
using Statement = std::unique_ptr<sqlite3_stmt, StatementFinalizer>;

[[noreturn]] void fail(sqlite3* db, const std::string& what) {
    throw std::runtime_error("sqlite: " + what + ": " + sqlite3_errmsg(db));
}

Db open(const std::string& path, int flags) {
    sqlite3* raw = nullptr;
    const int rc = sqlite3_open_v2(path.c_str(), &raw, flags, nullptr);
    Db db(raw);
    // SQLite usually hands back a handle even when opening fails, so it is owned before this
    // check; the message is read from it before unwinding closes it.
    if (rc != SQLITE_OK) fail(raw, "open " + path);
    return db;
}

void exec(sqlite3* db, const char* sql) {
    if (sqlite3_exec(db, sql, nullptr, nullptr, nullptr) != SQLITE_OK) fail(db, sql);
}

Statement prepare(sqlite3* db, const char* sql) {
    sqlite3_stmt* raw = nullptr;
    if (sqlite3_prepare_v2(db, sql, -1, &raw, nullptr) != SQLITE_OK) fail(db, sql);
    return Statement(raw);
}

std::string columnBytes(sqlite3_stmt* s, int column) {
    const void* data = sqlite3_column_blob(s, column);
    const int size = sqlite3_column_bytes(s, column);
    // A NULL column and a zero-length blob both give a null pointer here, so both come back as an
    // empty string.
    return data ? std::string(static_cast<const char*>(data), static_cast<size_t>(size))
                : std::string();
}

}  // namespace

void sqliteWrite(const std::string& path, const std::vector<Entry>& entries) {
    std::remove(path.c_str());
    // A stale rollback journal could be played back into the new database, so it goes too.
    std::remove((path + "-journal").c_str());
    Db db = open(path, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE);
    exec(db.get(), "BEGIN");
    exec(db.get(), "CREATE TABLE entries(key TEXT, rtf BLOB, picture BLOB)");
    Statement insert = prepare(db.get(), "INSERT INTO entries(key, rtf, picture) VALUES(?, ?, ?)");
    // SQLITE_STATIC makes SQLite keep the pointers without copying, so the entries must stay
    // unchanged until the step has run.
    for (const Entry& e : entries) {
        // Keys stay Windows-1250 bytes, as in the store; SQLite orders TEXT by its bytes.
        sqlite3_bind_text(insert.get(), 1, e.key.data(), static_cast<int>(e.key.size()),
                          SQLITE_STATIC);
        sqlite3_bind_blob(insert.get(), 2, e.rtf.data(), static_cast<int>(e.rtf.size()),
                          SQLITE_STATIC);
        // Bindings survive sqlite3_reset; without the explicit null, a row lacking a picture would
        // store the previous row's.
        if (e.picture.empty())
            sqlite3_bind_null(insert.get(), 3);
        else
            sqlite3_bind_blob(insert.get(), 3, e.picture.data(), static_cast<int>(e.picture.size()),
                              SQLITE_STATIC);
        if (sqlite3_step(insert.get()) != SQLITE_DONE) fail(db.get(), "insert");
        sqlite3_reset(insert.get());
    }
    exec(db.get(), "CREATE INDEX entries_key ON entries(key)");
    exec(db.get(), "COMMIT");
}

std::vector<Entry> sqliteReadAll(const std::string& path) {
    Db db = open(path, SQLITE_OPEN_READONLY);
    Statement select = prepare(db.get(), "SELECT key, rtf, picture FROM entries ORDER BY key");
    std::vector<Entry> rows;
    int rc;
    while ((rc = sqlite3_step(select.get())) == SQLITE_ROW) {
        Entry& row = rows.emplace_back();
        row.key = columnBytes(select.get(), 0);
        row.rtf = columnBytes(select.get(), 1);
        row.picture = columnBytes(select.get(), 2);
    }
    // The loop ends on any code but SQLITE_ROW, so an error must be told apart from the end, or a
    // partial result would pass as complete.
    if (rc != SQLITE_DONE) fail(db.get(), "select");
    return rows;
}

}  // namespace bench
