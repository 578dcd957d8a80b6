// Loading a file read in pieces: read errors anywhere in the file, files larger than a piece, and
// a load after one that failed; and the whole-file load for an engine that cannot take pieces.
#include <gtest/gtest.h>

#include <cerrno>
#include <filesystem>

#include "TestSupport.h"
#include "db/ClientDataSet.h"
#include "db/DbError.h"
#include "db/FileLoad.h"
#include "files/AtomicWriter.h"

namespace {

using dbtest::AddRecord;
using dbtest::Keys;
using Strings = std::vector<std::string>;

class DbLoadTest : public ::testing::Test, public dbtest::EngineFixture {
  protected:
    // A file of `count` records with descriptions of 3 KiB: about 3 MiB for 1000, so several
    // pieces and many records cut by a piece's end.
    std::string SavedFile(int count) {
        auto store = OpenStore();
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
    EXPECT_EQ(store->FieldByName("Kluce").AsString(), "key 100000");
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

// A device is no database file: /dev/null would read as an empty file, /dev/zero would never end.
TEST_F(DbLoadTest, ADeviceCannotBeOpened) {
    auto store = OpenStore({"kept"});
    try {
        store->LoadFromFile("/dev/null");
        FAIL() << "loaded";
    } catch (const db::DbError& e) {
        EXPECT_EQ(std::string(e.what()), "Cannot open file /dev/null");
    }
    EXPECT_FALSE(store->Active());
    store->Open();
    EXPECT_EQ(Keys(*store), Strings{"kept"});
}

TEST_F(DbLoadTest, AGoodFileLoadsAfterAnUnreadableOne) {
    const std::string good = SavedFile(10);
    dbtest::WriteFile(dir() / "bad.cds", "\x96\x19\xE0\xBD garbage");
    auto store = OpenStore({"a"});
    EXPECT_THROW(store->LoadFromFile((dir() / "bad.cds").string()), db::DbError);
    EXPECT_THROW(store->LoadFromFile((dir() / "bad.cds").string()), db::DbError);
    store->LoadFromFile(good);
    EXPECT_EQ(store->RecordCount(), 10);
    store->Close();
    store->Open();
    EXPECT_EQ(store->RecordCount(), 10);
}

// A collection of an engine that cannot load in pieces, as engines before that interface: all
// else is the built engine's own.
class WithoutLoadStream final : public midas::IDSBase {
  public:
    explicit WithoutLoadStream(db::EngineRef<midas::IDSBase> inner) : inner_(std::move(inner)) {}

    midas::Result QueryInterface(const midas::Guid& iid, void** out) override {
        if (iid == midas::kIidDSLoadStream) {
            *out = nullptr;
            return midas::kNoInterface;
        }
        if (iid == midas::kIidDSBase || iid == midas::kIidUnknown) {
            AddRef();
            *out = static_cast<midas::IDSBase*>(this);
            return midas::kOk;
        }
        return inner_->QueryInterface(iid, out);
    }
    uint32_t AddRef() override { return ++references_; }
    uint32_t Release() override {
        const uint32_t left = --references_;
        if (left == 0) delete this;
        return left;
    }
    midas::Result CreateEmpty(const midas::FieldDesc* fields, uint32_t count) override {
        return inner_->CreateEmpty(fields, count);
    }
    midas::Result LoadPacket(const void* data, size_t size) override {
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
    ~WithoutLoadStream() = default;
    db::EngineRef<midas::IDSBase> inner_;
    uint32_t references_ = 1;
};

class DbWholeLoadTest : public DbLoadTest {
  protected:
    db::FileLoad Load(const std::string& file, const files::FailurePlan* failure = nullptr) {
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
    EXPECT_EQ(wholeLoads(), 1);
    EXPECT_EQ(loaded.base->RecordCount(), 3000u);

    const auto bad = dir() / "bad.cds";
    dbtest::WriteFile(bad, "\x96\x19\xE0\xBD garbage");
    const db::FileLoad refused = Load(bad.string());
    EXPECT_EQ(refused.outcome, db::FileLoad::Outcome::Refused);
    EXPECT_EQ(refused.result, midas::kBadPacket);
    const db::FileLoad inPieces = db::LoadFile(engine(), {}, bad.string(), {}, nullptr);
    EXPECT_FALSE(refused.message.empty());
    EXPECT_EQ(refused.message, inPieces.message);

    const auto empty = dir() / "empty.cds";
    dbtest::WriteFile(empty, "");
    EXPECT_EQ(Load(empty.string()).outcome, db::FileLoad::Outcome::Empty);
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
            Load(file, &plan);
            FAIL() << "loaded";
        } catch (const db::DbError& e) {
            EXPECT_EQ(std::string(e.what()), "Cannot open file " + file);
        }
        EXPECT_EQ(wholeLoads(), 0);
    }
}

}  // namespace
