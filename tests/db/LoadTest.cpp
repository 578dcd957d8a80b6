// Loading a file read in pieces: read errors anywhere in the file, files larger than a piece, and
// a load after one that failed; and the whole-file load for an engine that cannot take pieces.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <filesystem>

#include "TestSupport.h"
#include "db/BuiltInSchema.h"
#include "db/ClientDataSet.h"
#include "db/DbError.h"
#include "db/FileLoad.h"
#include "files/AtomicWriter.h"
#include "files/PendingRewrite.h"

namespace {

namespace fs = std::filesystem;
using dbtest::AddRecord;
using dbtest::Keys;
using Strings = std::vector<std::string>;

// Adds a generator of large files to the engine fixture. The tests rely on its keys and texts
// being computed from the record number, so that any record can be checked by its index.
class DbLoadTest : public ::testing::Test, public dbtest::EngineFixture {
  protected:
    // A file of `count` records with descriptions of 3 KiB: about 3 MiB for 1000, so several
    // pieces and many records cut by a piece's end.
    std::string SavedFile(int count) {
        auto store = OpenStore();
        // Records are added from the highest key down, yet the tests read them back in rising
        // order, so the order comes from the store and not from the insertion. For a count of 3
        // the keys arrive as 100002, 100001, 100000. Starting at 100000 keeps all keys equally
        // long, so text order equals number order.
        for (int i = count; i-- > 0;)
            AddRecord(*store, "key " + std::to_string(100000 + i),
                      "{\\rtf1 " + std::string(3000, char('a' + i % 26)) + "}");
        const std::string file = (dir() / "big.cds").string();
        store->SaveToFile(file);
        return file;
    }
};

TEST_F(DbLoadTest, AFileOfManyPiecesLoadsWhole) {
    const std::string file = SavedFile(3000);
    ASSERT_GT(std::filesystem::file_size(file), size_t{8} << 20);
    auto store = OpenStore({"old"});
    store->LoadFromFile(file);
    ASSERT_EQ(store->RecordCount(), 3000);
    EXPECT_EQ(store->FieldByName(db::kKeyField).AsString(), "key 100000");
    EXPECT_EQ(store->ValueAt(2999, 0), "key 102999");
    EXPECT_EQ(store->ValueAt(1234, 1), "{\\rtf1 " + std::string(3000, char('a' + 1234 % 26)) + "}");
    // What is read back writes the same file.
    const std::string again = (dir() / "again.cds").string();
    store->SaveToFile(again);
    EXPECT_EQ(dbtest::ReadFile(again), dbtest::ReadFile(file));
}

TEST_F(DbLoadTest, AReadErrorAnywhereFailsTheLoadAndKeepsTheSnapshot) {
    const std::string file = SavedFile(1000);
    const uint64_t size = std::filesystem::file_size(file);
    for (const uint64_t failAfter : {uint64_t{0}, uint64_t{100}, size / 2, size - 1}) {
        SCOPED_TRACE(failAfter);
        auto store = OpenStore({"kept"});
        files::FailurePlan plan;
        plan.failAfter = failAfter;
        plan.error = EIO;
        store->SetReadFailure(&plan);
        try {
            store->LoadFromFile(file);
            FAIL() << "loaded";
        } catch (const db::DbError& e) {
            EXPECT_EQ(e.code(), db::ErrorCode::CannotOpenFile);
            EXPECT_EQ(std::string(e.what()), "Cannot open file " + file);
        }
        EXPECT_FALSE(store->Active());
        store->Open();  // closed with the snapshot of what it held
        EXPECT_EQ(Keys(*store), Strings{"kept"});

        // The file was not taken, so the first save over it keeps it first, as for bad content.
        const std::string old = dbtest::ReadFile(file);
        store->SetReadFailure(nullptr);
        store->SaveToFile(file);
        EXPECT_EQ(dbtest::ReadFile(file + ".bak"), old);
        std::filesystem::remove(file + ".bak");
        store->SaveToFile(file);  // only the first
        EXPECT_FALSE(std::filesystem::exists(file + ".bak"));
        store->LoadFromFile(file);
        EXPECT_EQ(Keys(*store), Strings{"kept"});
        store.reset();
        SavedFile(1000);
    }
}

// Only a regular file is a database file: /dev/null would read as an empty file, /dev/zero would
// never end, and a named pipe would wait for a writer (at open) or for its end (at read) for ever.
// An alarm turns a wait into a failure of this test.
TEST_F(DbLoadTest, AnythingButARegularFileCannotBeOpened) {
    const std::string fifo = (dir() / "pipe.cds").string();
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0644), 0);
    const std::string link = (dir() / "zero.cds").string();
    std::filesystem::create_symlink("/dev/zero", link);
    const std::string folder = dir().path().string();
    for (const std::string& name : {std::string("/dev/null"), fifo, link, folder}) {
        SCOPED_TRACE(name);
        auto store = OpenStore({"kept"});
        ::alarm(20);
        try {
            store->LoadFromFile(name);
            ADD_FAILURE() << "loaded";
        } catch (const db::DbError& e) {
            EXPECT_EQ(std::string(e.what()), "Cannot open file " + name);
        }
        ::alarm(0);
        EXPECT_FALSE(store->Active());
        store->Open();
        EXPECT_EQ(Keys(*store), Strings{"kept"});
    }
    // A writer that holds the pipe open and writes a whole packet makes no difference.
    const std::string packet = dbtest::ReadFile(SavedFile(3));
    const pid_t writer = ::fork();
    if (writer == 0) {
        const int fd = ::open(fifo.c_str(), O_WRONLY);
        (void)!::write(fd, packet.data(), packet.size());
        ::sleep(2);
        ::_exit(0);
    }
    auto store = OpenStore({"kept"});
    EXPECT_THROW(store->LoadFromFile(fifo), db::DbError);
    ::kill(writer, SIGKILL);
    ::waitpid(writer, nullptr, 0);
}

// A file of 2 GB that is no packet (zeros, text, a damaged header) is refused once its first bytes
// have been read, not after all of them, with the same message as the whole file would get.
TEST_F(DbLoadTest, AHugeFileThatIsNoPacketIsRefusedAfterItsFirstBytes) {
    const std::string header = dbtest::ReadFile(SavedFile(1)).substr(0, 24);
    std::string badVersion = header;
    badVersion[4] = 9;
    const struct {
        std::string start;
        const char* message;
    } cases[] = {
        {std::string(16, '\0'), "not a data packet: neither the binary form (96 19 E0 BD) nor XML"},
        {"  \r\n text", "not a data packet: neither the binary form (96 19 E0 BD) nor XML"},
        {badVersion, "packet version 9 is not supported"},
    };
    constexpr uint64_t kSize = uint64_t{2} << 30;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.message);
        uint64_t read = 0;
        const db::ReadFn fill = [&](void* to, size_t size) -> long {
            size = static_cast<size_t>(std::min<uint64_t>(size, kSize - read));
            auto* bytes = static_cast<char*>(to);
            for (size_t i = 0; i < size; ++i)
                bytes[i] = read + i < c.start.size() ? c.start[read + i] : '\0';
            read += size;
            return static_cast<long>(size);
        };
        const auto failed = [] { return db::DbError(db::ErrorCode::CannotOpenFile, "read"); };
        const db::FileLoad got = db::LoadBytes(engine(), {}, kSize, fill, {}, failed);
        EXPECT_EQ(got.outcome, db::FileLoad::Outcome::Refused);
        EXPECT_EQ(got.message, c.message);
        EXPECT_LE(read, uint64_t{8} << 20);
    }
}

// A save in place (the folder may not be written, the file may) killed midway leaves a note; the
// next load finishes the rewrite from it and opens the new collection.
TEST_F(DbLoadTest, ALoadFinishesASaveInPlaceThatWasKilledMidway) {
    const std::string old = dbtest::ReadFile(SavedFile(200));
    const std::string fresh = dbtest::ReadFile(SavedFile(300));
    const fs::path locked = dir() / "locked";
    const fs::path notes = dir() / "state";
    fs::create_directories(locked);
    fs::create_directories(notes);
    const std::string target = (locked / "keys.cds").string();
    dbtest::WriteFile(target, old);
    const bool root = ::geteuid() == 0;
    if (root) {
        // An administrator may write any folder: the writer runs as an ordinary account.
        ::chmod(dir().path().c_str(), 0755);
        ASSERT_EQ(::chown(target.c_str(), 65534, 65534), 0);
        ASSERT_EQ(::chown(notes.c_str(), 65534, 65534), 0);
    } else {
        ::chmod(locked.c_str(), 0555);
    }
    ::setenv("XDG_STATE_HOME", notes.c_str(), 1);
    const pid_t writer = ::fork();
    if (writer == 0) {
        if (root && (::setgid(65534) != 0 || ::setuid(65534) != 0)) ::_exit(3);
        files::CrashPlan crash;
        crash.afterBytes = fresh.size() / 2;
        files::WriteOptions options;
        options.crash = &crash;
        files::ReplaceFile(target, fresh, options);
        ::_exit(0);
    }
    int status = 0;
    ::waitpid(writer, &status, 0);
    ASSERT_TRUE(WIFSIGNALED(status));
    ASSERT_TRUE(dbtest::ReadFile(target) != old && dbtest::ReadFile(target) != fresh);

    auto store = OpenStore();
    store->LoadFromFile(target);
    EXPECT_EQ(store->RecordCount(), 300);
    EXPECT_TRUE(dbtest::ReadFile(target) == fresh);
    EXPECT_TRUE(fs::is_empty(notes / "zemboria"));
    ::unsetenv("XDG_STATE_HOME");
    ::chmod(locked.c_str(), 0755);
}

TEST_F(DbLoadTest, AGoodFileLoadsAfterAnUnreadableOne) {
    const std::string good = SavedFile(10);
    dbtest::WriteFile(dir() / "bad.cds", "\x96\x19\xE0\xBD garbage");
    auto store = OpenStore({"a"});
    EXPECT_THROW(store->LoadFromFile((dir() / "bad.cds").string()), db::DbError);
    // The second attempt starts from the state the first one left behind and must be refused in
    // the same way.
    EXPECT_THROW(store->LoadFromFile((dir() / "bad.cds").string()), db::DbError);
    store->LoadFromFile(good);
    EXPECT_EQ(store->RecordCount(), 10);
    store->Close();
    // Reopening must give the ten loaded records, not the single "a" from before the failures.
    store->Open();
    EXPECT_EQ(store->RecordCount(), 10);
}

// A collection of an engine that cannot load in pieces, as engines before that interface: all
// else is the built engine's own.
class WithoutLoadStream final : public midas::IDSBase {
  public:
    // Shares the built engine's collection through `inner`; the reference is held until the
    // wrapper is deleted.
    explicit WithoutLoadStream(db::EngineRef<midas::IDSBase> inner) : inner_(std::move(inner)) {}

    midas::Result QueryInterface(const midas::Guid& iid, void** out) override {
        // This test has to come before the call to the inner object, which would otherwise hand
        // out its own piecewise interface and defeat the wrapper.
        if (iid == midas::kIidDSLoadStream) {
            *out = nullptr;
            return midas::kNoInterface;
        }
        // Both identifiers are answered with the wrapper itself, so a caller that asks for the
        // base again stays on it and its loads are counted. The pointer handed out carries its own
        // reference, hence AddRef.
        if (iid == midas::kIidDSBase || iid == midas::kIidUnknown) {
            AddRef();
            *out = static_cast<midas::IDSBase*>(this);
            return midas::kOk;
        }
        return inner_->QueryInterface(iid, out);
    }
    uint32_t AddRef() override { return ++references_; }
    uint32_t Release() override {
        // The count is copied first because `references_` no longer exists once the object has
        // been deleted.
        const uint32_t left = --references_;
        if (left == 0) delete this;
        return left;
    }
    midas::Result CreateEmpty(const midas::FieldDesc* fields, uint32_t count) override {
        return inner_->CreateEmpty(fields, count);
    }
    midas::Result LoadPacket(const void* data, size_t size) override {
        // Counted before the call, so a packet that the engine refuses counts too.
        ++wholeLoads;
        return inner_->LoadPacket(data, size);
    }
    midas::Result WritePacket(midas::PacketForm form, midas::IByteSink* sink) override {
        return inner_->WritePacket(form, sink);
    }
    uint32_t FieldCount() override { return inner_->FieldCount(); }
    midas::Result GetFieldDesc(uint32_t field, midas::FieldDesc* out) override {
        return inner_->GetFieldDesc(field, out);
    }
    midas::Result SetKeyField(const char* name) override { return inner_->SetKeyField(name); }
    uint64_t RecordCount() override { return inner_->RecordCount(); }
    midas::Result EmptyRecords() override { return inner_->EmptyRecords(); }
    const char* LastError() override { return inner_->LastError(); }

    int wholeLoads = 0;

  private:
    // Private, so that the object can only end through Release and cannot be created on the stack.
    ~WithoutLoadStream() = default;
    db::EngineRef<midas::IDSBase> inner_;
    // Starts at one for the reference that belongs to whoever created the object.
    uint32_t references_ = 1;
};

class DbWholeLoadTest : public DbLoadTest {
  protected:
    // Each call makes a new wrapper, so wholeLoads() counts only the loads of the latest call.
    db::FileLoad Load(const std::string& file, const files::FailurePlan* failure = nullptr) {
        // The raw pointer is kept to read the counter, which IDSBase does not offer. `held_` keeps
        // the object alive, also when LoadFile throws.
        last_ = new WithoutLoadStream(engine().CreateBase());
        held_ = db::EngineRef<midas::IDSBase>(last_);
        return db::LoadFile(engine(), held_, file, {}, failure);
    }
    int wholeLoads() const { return last_->wholeLoads; }

  private:
    db::EngineRef<midas::IDSBase> held_;
    WithoutLoadStream* last_ = nullptr;
};

// The file arrives in one buffer and is taken or refused as in pieces, with the same message.
TEST_F(DbWholeLoadTest, TakesAndRefusesFilesAsTheLoadInPiecesDoes) {
    const std::string good = SavedFile(3000);
    const db::FileLoad loaded = Load(good);
    ASSERT_EQ(loaded.outcome, db::FileLoad::Outcome::Loaded);
    // The file is larger than 8 MiB and must still reach the engine in a single LoadPacket call.
    EXPECT_EQ(wholeLoads(), 1);
    EXPECT_EQ(loaded.base->RecordCount(), 3000u);

    const auto bad = dir() / "bad.cds";
    dbtest::WriteFile(bad, "\x96\x19\xE0\xBD garbage");
    const db::FileLoad refused = Load(bad.string());
    EXPECT_EQ(refused.outcome, db::FileLoad::Outcome::Refused);
    EXPECT_EQ(refused.result, midas::kBadPacket);
    // An empty reference takes the place of the wrapper, so this load is the one in pieces to
    // compare with.
    const db::FileLoad inPieces = db::LoadFile(engine(), {}, bad.string(), {}, nullptr);
    // Checked first, since two empty messages would also compare equal.
    EXPECT_FALSE(refused.message.empty());
    EXPECT_EQ(refused.message, inPieces.message);

    const auto empty = dir() / "empty.cds";
    dbtest::WriteFile(empty, "");
    EXPECT_EQ(Load(empty.string()).outcome, db::FileLoad::Outcome::Empty);
    // An empty file is recognised before the engine is asked, so LoadPacket is never called for
    // it.
    EXPECT_EQ(wholeLoads(), 0);
}

TEST_F(DbWholeLoadTest, AReadErrorAnywhereIsCannotOpenFile) {
    const std::string file = SavedFile(1000);
    const uint64_t size = std::filesystem::file_size(file);
    for (const uint64_t failAfter : {uint64_t{0}, size / 2, size - 1}) {
        SCOPED_TRACE(failAfter);
        files::FailurePlan plan;
        plan.failAfter = failAfter;
        plan.error = EIO;
        try {
            // A read error leaves LoadFile as an exception, whereas a packet the engine rejects
            // comes back as the outcome Refused.
            Load(file, &plan);
            FAIL() << "loaded";
        } catch (const db::DbError& e) {
            EXPECT_EQ(std::string(e.what()), "Cannot open file " + file);
        }
        // The error must stop the load before the buffer is handed over; the engine never sees
        // part of a file.
        EXPECT_EQ(wholeLoads(), 0);
    }
}

}  // namespace
