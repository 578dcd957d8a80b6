/*
 * Checks that saving a ClientDataSet either replaces the file or leaves its old bytes, with no
 * stray files beside it and the records in memory intact. Failures come from file permissions, a
 * process-wide size limit, injected write errors, a full device and a rejected post. A failed load
 * matters to a later save over the same path: the old content is first copied to a free .bak name,
 * and without that copy the save refuses. The last test follows the progress reports of a save and
 * a load.
 */
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include "TestSupport.h"
#include "db/BuiltInSchema.h"
#include "db/ClientDataSet.h"
#include "db/DbError.h"
#include "files/AtomicWriter.h"

namespace {

namespace fs = std::filesystem;

class DbSaveTest : public ::testing::Test, public dbtest::EngineFixture {
  protected:
    // Lists the whole folder, so a leftover temporary file shows up as an extra name. The
    // fixture's own "registry" entry is always among the expected names.
    std::vector<std::string> Entries() const {
        std::vector<std::string> names;
        for (const auto& e : fs::directory_iterator(dir().path()))
            names.push_back(e.path().filename().string());
        // Directory iteration has no defined order, and the tests compare exact lists.
        std::sort(names.begin(), names.end());
        return names;
    }
};

// Writes beyond `limit` bytes fail (EFBIG) while it lives: a disk that fills up mid-save.
class FileSizeLimit {
  public:
    explicit FileSizeLimit(rlim_t limit) {
        ::getrlimit(RLIMIT_FSIZE, &old_);
        // By default SIGXFSZ ends the process. Ignored, it lets the write return EFBIG instead, so
        // this has to come before the limit is lowered.
        oldHandler_ = ::signal(SIGXFSZ, SIG_IGN);
        // Starts from the old values so that only the soft limit changes. A process without
        // privileges could not raise a lowered hard limit again.
        rlimit r = old_;
        r.rlim_cur = limit;
        ::setrlimit(RLIMIT_FSIZE, &r);
    }
    // Lifts the limit before restoring the handler, so the default action is never in force while
    // the low limit is.
    ~FileSizeLimit() {
        ::setrlimit(RLIMIT_FSIZE, &old_);
        ::signal(SIGXFSZ, oldHandler_);
    }

  private:
    rlimit old_{};
    sighandler_t oldHandler_;
};

TEST_F(DbSaveTest, ReplacesTheFileKeepingItsPermissionsAndLeavesNoTemporaryFile) {
    const auto file = dir() / "keys.cds";
    dbtest::WriteFile(file, "old content");
    // 0640 differs from the 0644 that a umask of 022 gives a new file and from the 0600 of
    // mkstemp, so a file made afresh under either would fail the check.
    fs::permissions(file, fs::perms(0640));
    auto store = OpenStore({"a", "b"});
    // Index 1 is "b". Starting away from the first record makes a jump back to "a" visible at the
    // end.
    store->MoveTo(1);
    store->SaveToFile(file.string());
    EXPECT_EQ((fs::status(file).permissions() & fs::perms::all), fs::perms(0640));
    EXPECT_EQ(Entries(), std::vector<std::string>({"keys.cds", "registry"}));
    auto loaded = OpenStore();
    loaded->LoadFromFile(file.string());
    EXPECT_EQ(dbtest::Keys(*loaded), (std::vector<std::string>{"a", "b"}));
    EXPECT_EQ(store->State(), db::DataSetState::Browse);
    EXPECT_EQ(dbtest::CurrentKey(*store), "b");  // same current record after the save
}

TEST_F(DbSaveTest, RefusesToReplaceAReadOnlyFile) {
    const auto file = dir() / "locked.cds";
    dbtest::WriteFile(file, "precious");
    // Renaming over a file needs write permission on the folder, not on the file, so this mode
    // alone would not stop a replacement made that way.
    fs::permissions(file, fs::perms(0444));
    auto store = OpenStore({"a"});
    try {
        store->SaveToFile(file.string());
        FAIL() << "saved";
    } catch (const db::DbError& e) {
        EXPECT_EQ(e.what(), "Cannot create file " + file.string());
    }
    EXPECT_EQ(dbtest::ReadFile(file), "precious");
}

TEST_F(DbSaveTest, AWriteThatDoesNotCompleteLeavesTheOldFile) {
    const auto file = dir() / "big.cds";
    auto store = OpenStore({"a"});
    store->SaveToFile(file.string());
    const std::string old = dbtest::ReadFile(file);
    // 200000 characters against a limit of 65536 bytes: the save starts and then runs out of room.
    dbtest::AddRecord(*store, "b", std::string(200000, 'x'));
    {
        // The limit covers the whole process, so the block ends it before the checks below.
        FileSizeLimit limit(64 * 1024);
        try {
            store->SaveToFile(file.string());
            FAIL() << "saved past the limit";
        } catch (const db::DbError& e) {
            EXPECT_EQ(e.code(), db::ErrorCode::WriteFailed) << e.what();
            EXPECT_NE(std::string(e.what()).find(file.string()), std::string::npos);
        }
    }
    EXPECT_EQ(dbtest::ReadFile(file), old);
    EXPECT_EQ(Entries(), std::vector<std::string>({"big.cds", "registry"}));
    EXPECT_EQ(store->RecordCount(), 2);  // the collection in memory is untouched
}

// A failing disk at each step of a save, with the errors a full or broken disk gives.
TEST_F(DbSaveTest, AFailingDiskLeavesTheOldFileNothingElseAndTheCollection) {
    const auto file = dir() / "x.cds";
    auto store = OpenStore({"a", "b"});
    store->SaveToFile(file.string());
    const std::string old = dbtest::ReadFile(file);
    // Makes the new content longer than the old, so the row that fails after old.size() bytes
    // still fails partway through.
    dbtest::AddRecord(*store, "c", std::string(5000, 'x'));
    const struct {
        // The first value is the byte count after which writing fails. Rows with std::nullopt set
        // no count and turn on one of the two flags instead. The last value is the error code
        // whose system text is expected in the message.
        files::FailurePlan plan;
        const char* reason;
    } cases[] = {
        {{0, false, false, ENOSPC}, "No space left on device"},
        {{100, false, false, ENOSPC}, "No space left on device"},
        {{old.size(), false, false, EDQUOT}, "Disk quota exceeded"},
        {{std::nullopt, true, false, EIO}, "Input/output error"},
        {{std::nullopt, false, true, EIO}, "Input/output error"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.reason + std::string(" after ") +
                     std::to_string(c.plan.failAfter.value_or(-1)));
        // Passes an address, so the table has to outlive the saves that use it.
        store->SetWriteFailure(&c.plan);
        try {
            store->SaveToFile(file.string());
            // Unlike FAIL(), this does not return from the test, so the remaining rows still run.
            ADD_FAILURE() << "saved";
        } catch (const db::DbError& e) {
            EXPECT_EQ(e.code(), db::ErrorCode::WriteFailed);
            EXPECT_EQ(e.what(), "Cannot write file " + file.string() + ": " + c.reason);
        }
        EXPECT_EQ(dbtest::ReadFile(file), old);
        EXPECT_EQ(Entries(), std::vector<std::string>({"registry", "x.cds"}));
        EXPECT_EQ(dbtest::Keys(*store), (std::vector<std::string>{"a", "b", "c"}));
    }
    // Ends the injected errors. The same store must then save normally, which shows that the
    // failures left it usable.
    store->SetWriteFailure(nullptr);
    store->SaveToFile(file.string());
    auto loaded = OpenStore();
    loaded->LoadFromFile(file.string());
    EXPECT_EQ(dbtest::Keys(*loaded), (std::vector<std::string>{"a", "b", "c"}));
}

TEST_F(DbSaveTest, AFullDeviceWrittenInPlaceIsAnError) {
    // On Linux this device can be opened, but every write to it fails with ENOSPC. Other systems
    // may lack it.
    if (!fs::exists("/dev/full")) GTEST_SKIP() << "no /dev/full";
    auto store = OpenStore({"a"});
    EXPECT_THROW(store->SaveToFile("/dev/full"), db::DbError);
}

TEST_F(DbSaveTest, AFailedPendingPostLeavesTheFileUntouched) {
    const auto file = dir() / "keys.cds";
    auto store = OpenStore({"a"});
    store->SaveToFile(file.string());
    const std::string old = dbtest::ReadFile(file);
    store->Append();
    // Repeats the key of the existing record, so the post that SaveToFile makes first is rejected.
    // The record stays in Insert, where the key can still be corrected.
    store->FieldByName(db::kKeyField).SetAsString("a");
    EXPECT_THROW(store->SaveToFile(file.string()), db::DbError);
    EXPECT_EQ(store->State(), db::DataSetState::Insert);
    EXPECT_EQ(dbtest::ReadFile(file), old);
}

TEST_F(DbSaveTest, TheFirstSaveOverAnUnreadableFileKeepsItAsBak) {
    const auto file = dir() / "odd.cds";
    dbtest::WriteFile(file, "someone's notes, not a collection");
    auto store = OpenStore();
    // The store has to remember this failure: it is what makes the later save keep a copy.
    EXPECT_THROW(store->LoadFromFile(file.string()), db::DbError);
    store->CreateDataSet();
    dbtest::AddRecord(*store, "a");
    store->SaveToFile(file.string());
    EXPECT_EQ(dbtest::ReadFile(dir() / "odd.cds.bak"), "someone's notes, not a collection");
    auto loaded = OpenStore();
    loaded->LoadFromFile(file.string());
    EXPECT_EQ(loaded->RecordCount(), 1);

    // Changes the copy so that a second one written over it would be noticed.
    dbtest::WriteFile(dir() / "odd.cds.bak", "kept");
    store->SaveToFile(file.string());  // the file is ours now: no further copy
    EXPECT_EQ(dbtest::ReadFile(dir() / "odd.cds.bak"), "kept");
}

// The copy never replaces a file of the user's and never writes through a planted link.
TEST_F(DbSaveTest, TheBakCopyTakesAFreeNameAndFollowsNoLink) {
    const auto file = dir() / "odd.cds";
    const auto elsewhere = dir() / "elsewhere.txt";
    dbtest::WriteFile(elsewhere, "not to be touched");
    dbtest::WriteFile(dir() / "odd.cds.bak", "the user's own older copy");
    // Takes the second name. With odd.cds.bak also in use, the copy has to go on to odd.cds.3.bak.
    std::filesystem::create_symlink(elsewhere, dir() / "odd.cds.2.bak");
    dbtest::WriteFile(file, "damaged bytes");
    auto store = OpenStore();
    EXPECT_THROW(store->LoadFromFile(file.string()), db::DbError);
    store->CreateDataSet();
    store->SaveToFile(file.string());
    EXPECT_EQ(dbtest::ReadFile(dir() / "odd.cds.bak"), "the user's own older copy");
    EXPECT_EQ(dbtest::ReadFile(elsewhere), "not to be touched");
    // The link itself must survive too, not just the file it points to.
    EXPECT_TRUE(std::filesystem::is_symlink(dir() / "odd.cds.2.bak"));
    EXPECT_EQ(dbtest::ReadFile(dir() / "odd.cds.3.bak"), "damaged bytes");
}

// A file the user may not read was not taken by the load, and cannot be copied: the save over it
// refuses and says why.
TEST_F(DbSaveTest, AFileWithoutReadPermissionIsNotReplaced) {
    if (::geteuid() == 0) GTEST_SKIP() << "an administrator may read any file";
    const auto file = dir() / "private.cds";
    dbtest::WriteFile(file, "someone else's collection");
    // Writable but not readable, so the save gets past the check that refuses a read-only file and
    // fails at making the copy.
    std::filesystem::permissions(file, std::filesystem::perms::owner_write);
    auto store = OpenStore({"a"});
    EXPECT_THROW(store->LoadFromFile(file.string()), db::DbError);
    store->Open();
    try {
        store->SaveToFile(file.string());
        FAIL() << "replaced";
    } catch (const db::DbError& e) {
        EXPECT_EQ(std::string(e.what()), "Cannot keep a copy of " + file.string() +
                                             " before replacing it: Permission denied");
    }
    // Read permission has to come back before the test can look at the content.
    std::filesystem::permissions(file, std::filesystem::perms::owner_all);
    EXPECT_EQ(dbtest::ReadFile(file), "someone else's collection");
}

// Where no copy can be made the file is not replaced, and the message says why.
TEST_F(DbSaveTest, AnUnreadableFileThatCannotBeKeptIsNotReplaced) {
    const auto file = dir() / "odd.cds";
    dbtest::WriteFile(file, "damaged bytes");
    auto store = OpenStore();
    EXPECT_THROW(store->LoadFromFile(file.string()), db::DbError);
    store->CreateDataSet();
    // A folder under the copy's name and every free name after it taken.
    for (int n = 1; n <= 1000; ++n)
        std::filesystem::create_directory(dir() / (n == 1
                                                       ? std::string("odd.cds.bak")
                                                       : "odd.cds." + std::to_string(n) + ".bak"));
    // With 1000 names taken the search for a free one gives up, and its last error, File exists,
    // becomes the reason in the message.
    try {
        store->SaveToFile(file.string());
        FAIL() << "replaced";
    } catch (const db::DbError& e) {
        // The code is not WriteFailed: the save stops before it writes any of the collection.
        EXPECT_EQ(e.code(), db::ErrorCode::CannotCreateFile);
        EXPECT_EQ(std::string(e.what()),
                  "Cannot keep a copy of " + file.string() + " before replacing it: File exists");
    }
    EXPECT_EQ(dbtest::ReadFile(file), "damaged bytes");
}

}  // namespace

namespace {

// A save reports the bytes written, rising to the file's size; a load reports the bytes read up
// to the file's size, then the records built, and the store is usable only after it.
TEST(DbProgressTest, LoadAndSaveReportHowFarTheyAre) {
    dbtest::EngineFixture fixture;
    std::vector<std::string> keys;
    for (int i = 0; i < 10000; ++i) keys.push_back("key " + std::to_string(i));
    auto store = fixture.OpenStore(keys);
    const std::string file = (fixture.dir() / "a.cds").string();

    std::vector<db::Progress> steps;
    // The handler holds a reference to steps, which therefore has to live until the handler is
    // removed.
    store->SetProgress([&](const db::Progress& p) { steps.push_back(p); });
    store->SaveToFile(file);
    const uint64_t size = std::filesystem::file_size(file);
    // Has to stop the test, since back() on an empty vector is undefined.
    ASSERT_FALSE(steps.empty());
    for (const db::Progress& p : steps) EXPECT_EQ(p.phase, db::Progress::Phase::Writing);
    EXPECT_EQ(steps.back().done, size);

    steps.clear();
    store->LoadFromFile(file);
    // At least one report for reading and one for building.
    ASSERT_GE(steps.size(), 2u);
    EXPECT_EQ(steps.front().phase, db::Progress::Phase::Reading);
    EXPECT_EQ(steps.front().total, size);
    uint64_t built = 0;
    for (const db::Progress& p : steps) {
        if (p.phase != db::Progress::Phase::Building) continue;
        // In this phase the total counts records, 10000 here, while for Reading it counts bytes.
        EXPECT_EQ(p.total, keys.size());
        // Equal values may repeat; the count must not go back.
        EXPECT_GE(p.done, built);
        built = p.done;
    }
    // Without this check a load that never reported Building would pass, as the loop would skip
    // every step.
    EXPECT_GT(built, 0u) << "the records built were reported";
    // The store held 10000 records before the load, so the same count shows that loading replaces
    // them and does not add to them.
    EXPECT_EQ(store->RecordCount(), 10000);

    // Without a handler nothing is reported, and the store still works.
    store->SetProgress(nullptr);
    store->LoadFromFile(file);
    EXPECT_EQ(store->RecordCount(), 10000);
}

}  // namespace
