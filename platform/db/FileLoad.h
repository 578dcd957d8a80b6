// Reading a database file into a new engine collection.
//
// The file is read a few MiB at a time straight into memory that the engine lends
// (IDSLoadStream), which is where the records will live: the file's bytes are in memory once,
// never a copy beside the records. An engine without that interface gets the whole file in one
// buffer (LoadPacket). Nothing here touches the store that asked.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "ClientDataSet.h"
#include "EngineLoader.h"
#include "EngineRef.h"
#include "midas/dsintf.h"

namespace db {

struct FileLoad {
    // Empty: the file has no bytes; no collection was made.
    // Loaded: `base` holds the file's collection (its key field not yet set).
    // Refused: the engine could not read the content; `result` and `message` say why.
    enum class Outcome { Empty, Loaded, Refused };
    Outcome outcome = Outcome::Empty;
    EngineRef<midas::IDSBase> base;
    midas::Result result = midas::kOk;
    std::string message;
};

// Reads up to `size` bytes into `to`: the count, 0 at the end, or -1 with errno set.
using ReadFn = std::function<long(void* to, size_t size)>;

// Reads the named file into the collection `into`, or into a new one when `into` is empty. A
// collection that a load reuses keeps its contents until the file has been read and accepted
// (Loaded); it is unchanged in every other case. Reusing one spares building the engine's key
// collation again. DbError "Cannot open file %s" when the file cannot
// be opened or a read fails, at its start or in its middle; `failure` (tests) makes reads fail
// once `failAfter` bytes have been read, with its error.
FileLoad LoadFile(EngineLoader& engine, EngineRef<midas::IDSBase> into, const std::string& fileName,
                  const std::function<void(const Progress&)>& progress,
                  const files::FailurePlan* failure = nullptr);

// The same over any source of bytes; `expected` is the size as far as known (0: not known).
// `readFailed` makes the error of a failed read.
FileLoad LoadBytes(EngineLoader& engine, EngineRef<midas::IDSBase> into, uint64_t expected,
                   const ReadFn& read, const std::function<void(const Progress&)>& progress,
                   const std::function<DbError()>& readFailed);

// base.LoadPacket of packet bytes held in memory, reporting the records built where the engine
// offers that (an engine without it loads all the same).
midas::Result LoadPacket(midas::IDSBase& base, const std::string& bytes,
                         const std::function<void(const Progress&)>& progress);

}  // namespace db
