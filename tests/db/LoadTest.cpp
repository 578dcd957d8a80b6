// Loading a file read in pieces: read errors anywhere in the file, files larger than a piece, and
// a load after one that failed.
#include <gtest/gtest.h>

#include <cerrno>
#include <filesystem>

#include "TestSupport.h"
#include "db/ClientDataSet.h"
#include "db/DbError.h"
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

        // Not remembered as unreadable: a save over it makes no .bak.
        store->SetReadFailure(nullptr);
        store->SaveToFile(file);
        EXPECT_FALSE(std::filesystem::exists(file + ".bak"));
        store->LoadFromFile(file);
        EXPECT_EQ(Keys(*store), Strings{"kept"});
        store.reset();
        SavedFile(1000);
    }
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

}  // namespace
