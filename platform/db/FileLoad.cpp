#include "FileLoad.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>

#include "files/AtomicWriter.h"
#include "files/Descriptor.h"
#include "files/PendingRewrite.h"

namespace db {
namespace {

// Passes the engine's progress of building records on to the store's handler.
class BuildProgress : public midas::IProgress {
  public:
    explicit BuildProgress(const std::function<void(const Progress&)>& progress)
        : progress_(progress) {}
    void Step(uint64_t done, uint64_t total) override {
        progress_({Progress::Phase::Building, done, total});
    }

  private:
    // Held by reference, so the caller's handler must outlive this object. Step calls it
    // unchecked, which holds because Reporting attaches this object only when the handler is not
    // empty.
    const std::function<void(const Progress&)>& progress_;
};

template <class I>
EngineRef<I> Query(midas::IDSBase& base, const midas::Guid& iid) {
    void* out = nullptr;
    // An interface the engine does not offer gives an empty EngineRef rather than an error;
    // callers test for that to choose their path.
    if (base.QueryInterface(iid, &out) != midas::kOk || out == nullptr) return {};
    return EngineRef<I>(static_cast<I*>(out));
}

// Reports the engine's building progress while it is in scope, where the engine offers that.
class Reporting {
  public:
    Reporting(midas::IDSBase& base, const std::function<void(const Progress&)>& progress)
        : progress_(progress) {
        if (progress) reporting_ = Query<midas::IDSLoadProgress>(base, midas::kIidDSLoadProgress);
        if (reporting_) reporting_->SetProgress(&progress_);
    }
    ~Reporting() {
        // The engine was given the address of progress_, which dies with this object, so it is
        // taken back on every way out of the scope.
        if (reporting_) reporting_->SetProgress(nullptr);
    }
    Reporting(const Reporting&) = delete;
    Reporting& operator=(const Reporting&) = delete;

  private:
    BuildProgress progress_;
    EngineRef<midas::IDSLoadProgress> reporting_;
};

// Reads until the end; EINTR is retried, any other failure thrown as `readFailed` makes it.
long ReadSome(const ReadFn& read, void* to, size_t size, const std::function<DbError()>& failed) {
    for (;;) {
        // One successful read is enough: the count may be less than `size`, and callers loop until
        // it is 0.
        const long n = read(to, size);
        if (n >= 0) return n;
        if (errno != EINTR) throw failed();
    }
}

FileLoad Refused(EngineRef<midas::IDSBase>& base, midas::Result r) {
    FileLoad out;
    out.outcome = FileLoad::Outcome::Refused;
    out.result = r;
    // The text is copied here, before the caller's scope ends, because PendingLoad may cancel the
    // load right after this result is built.
    const char* message = base->LastError();
    out.message = message ? message : "";
    return out;
}

FileLoad Loaded(EngineRef<midas::IDSBase> base) {
    FileLoad out;
    out.outcome = FileLoad::Outcome::Loaded;
    out.base = std::move(base);
    return out;
}

// For an engine that takes a packet only whole: the whole file in one buffer.
FileLoad LoadWhole(EngineRef<midas::IDSBase> base, uint64_t expected, const ReadFn& read,
                   const std::function<void(const Progress&)>& progress,
                   const std::function<DbError()>& readFailed) {
    // Sized in advance so that reads land in their final place. With an expected size of 0 the
    // buffer starts empty and grows by at most 64 KiB a read.
    std::string bytes(static_cast<size_t>(expected), '\0');
    size_t used = 0;
    char more[1 << 16];
    for (;;) {
        // Once the expected size is filled, a small read tells the end from a file that grew.
        constexpr size_t kPiece = size_t{8} << 20;
        const bool full = used == bytes.size();
        const long n = full ? ReadSome(read, more, sizeof more, readFailed)
                            : ReadSome(read, bytes.data() + used,
                                       std::min(kPiece, bytes.size() - used), readFailed);
        if (n == 0) break;
        if (full) {
            // Example: 100 bytes were expected and are filled, and the small read brings 20 more.
            // The buffer becomes 120 bytes and `used` follows, so the next turn is again a small
            // read.
            bytes.resize(used);
            bytes.append(more, static_cast<size_t>(n));
        }
        used += static_cast<size_t>(n);
        if (progress) progress({Progress::Phase::Reading, used, bytes.size()});
    }
    // A file that turned out shorter than expected leaves filler zeros at the end, which must not
    // reach the engine.
    bytes.resize(used);
    if (bytes.empty()) return {};
    const Reporting reporting(*base.get(), progress);
    if (const auto r = base->LoadPacket(bytes.data(), bytes.size()); r != midas::kOk)
        return Refused(base, r);
    return Loaded(std::move(base));
}

// Cancels a load in pieces that did not reach its end (a read failed).
class PendingLoad {
  public:
    explicit PendingLoad(midas::IDSLoadStream& stream) : stream_(stream) {}
    ~PendingLoad() {
        if (!ended_) stream_.CancelLoad();
    }
    PendingLoad(const PendingLoad&) = delete;
    PendingLoad& operator=(const PendingLoad&) = delete;
    void Ended() { ended_ = true; }

  private:
    midas::IDSLoadStream& stream_;
    bool ended_ = false;
};

}  // namespace

FileLoad LoadBytes(EngineLoader& engine, EngineRef<midas::IDSBase> into, uint64_t expected,
                   const ReadFn& read, const std::function<void(const Progress&)>& progress,
                   const std::function<DbError()>& readFailed) {
    EngineRef<midas::IDSBase> base = into ? std::move(into) : engine.CreateBase();
    const auto stream = Query<midas::IDSLoadStream>(*base.get(), midas::kIidDSLoadStream);
    if (!stream) return LoadWhole(std::move(base), expected, read, progress, readFailed);

    if (const auto r = stream->BeginLoad(expected); r != midas::kOk) return Refused(base, r);
    // Made only once BeginLoad has succeeded, so a refused start is not cancelled. Declared after
    // `stream`, it is destroyed before it and can still call it.
    PendingLoad pending(*stream.get());
    uint64_t used = 0;
    for (;;) {
        void* room = nullptr;
        size_t size = 0;
        if (const auto r = stream->LoadRoom(&room, &size); r != midas::kOk) return Refused(base, r);
        const long n = ReadSome(read, room, size, readFailed);
        if (n == 0) break;
        // A read may fill only part of the lent room, so the engine is told how many bytes of it
        // count.
        if (const auto r = stream->LoadCommit(static_cast<size_t>(n)); r != midas::kOk)
            return Refused(base, r);
        used += static_cast<uint64_t>(n);
        // The total never falls below the bytes done: 150 read of an expected 100 reports 150 of
        // 150, and an unknown size reports the count itself.
        if (progress) progress({Progress::Phase::Reading, used, std::max(used, expected)});
    }
    // The guard is still armed here, so the load begun for an empty source is cancelled.
    if (used == 0) return {};
    // Disarmed before EndLoad, not after: a load that EndLoad refuses is not cancelled as well.
    pending.Ended();
    {
        // The records were built as the pieces came; only a packet that Finish must read again
        // whole (the XML form) reports building.
        const Reporting reporting(*base.get(), progress);
        if (const auto r = stream->EndLoad(); r != midas::kOk) return Refused(base, r);
    }
    if (progress) {
        // Closes the progress with done equal to total, even when the engine reported no building
        // step of its own.
        const uint64_t count = base->RecordCount();
        progress({Progress::Phase::Building, count, count});
    }
    return Loaded(std::move(base));
}

midas::Result LoadPacket(midas::IDSBase& base, const std::string& bytes,
                         const std::function<void(const Progress&)>& progress) {
    const Reporting reporting(base, progress);
    return base.LoadPacket(bytes.data(), bytes.size());
}

FileLoad LoadFile(EngineLoader& engine, EngineRef<midas::IDSBase> into, const std::string& fileName,
                  const std::function<void(const Progress&)>& progress,
                  const files::FailurePlan* failure) {
    const auto cannotOpen = [&] {
        return DbError(ErrorCode::CannotOpenFile, "Cannot open file " + fileName);
    };
    // A rewrite in place that a killed writer left pending is finished before anything is read.
    files::FinishPendingRewrite(fileName);
    // Only a regular file is a database file: a pipe may never end or never start, and so may a
    // device (/dev/zero, /dev/urandom).
    struct stat st {};
    const files::Descriptor file = files::OpenRegularFile(fileName, O_RDONLY, &st);
    if (!file.valid()) throw cannotOpen();
    const int fd = file.get();
    const uint64_t expected = static_cast<uint64_t>(st.st_size);
    uint64_t taken = 0;
    const ReadFn read = [&](void* to, size_t size) -> long {
        if (failure && failure->failAfter) {
            if (taken >= *failure->failAfter) {
                errno = failure->error;
                return -1;
            }
            size = static_cast<size_t>(std::min<uint64_t>(size, *failure->failAfter - taken));
        }
        const ssize_t n = ::read(fd, to, size);
        if (n > 0) taken += static_cast<uint64_t>(n);
        return n;
    };
    return LoadBytes(engine, std::move(into), expected, read, progress, cannotOpen);
}

}  // namespace db
