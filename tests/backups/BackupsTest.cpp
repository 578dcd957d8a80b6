// The dated backups: which the retention rule keeps, how the store names, lists and limits them,
// and when the keeper forces one.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>

#include "backups/BackupStore.h"
#include "backups/Keeper.h"
#include "backups/Retention.h"

namespace {

namespace fs = std::filesystem;
constexpr int64_t kHour = 3600;
constexpr int64_t kDay = 24 * kHour;
constexpr uint64_t kMiB = uint64_t(1) << 20;
// 23:00 of a day, so that the hours before it fall on the same day.
constexpr int64_t kNow = 20000 * kDay + 23 * kHour;

struct RetentionCase {
    const char* what;
    std::vector<backups::Dated> newestFirst;
    uint64_t currentSize;
    std::vector<size_t> removed;
};

void PrintTo(const RetentionCase& c, std::ostream* os) {
    *os << c.what;
}

std::vector<backups::Dated> Every(int64_t step, int count, uint64_t size, int64_t from = 0) {
    std::vector<backups::Dated> dated;
    for (int i = 0; i < count; ++i) dated.push_back({kNow - from - i * step, size});
    return dated;
}

class RetentionTest : public ::testing::TestWithParam<RetentionCase> {};

TEST_P(RetentionTest, KeepsWhatTheRuleNames) {
    const RetentionCase& c = GetParam();
    EXPECT_EQ(backups::ToRemove(c.newestFirst, kNow, c.currentSize), c.removed);
}

std::vector<backups::Dated> TenHoursAndOneOld() {
    auto dated = Every(kHour, 10, 1000);
    dated.push_back({kNow - 40 * kDay, 1000});
    return dated;
}

std::vector<backups::Dated> HourlyThenDaily() {
    // Twelve this day, then one a day for two weeks before it.
    auto dated = Every(kHour, 12, 1000);
    for (const auto& d : Every(kDay, 14, 1000, kDay)) dated.push_back(d);
    return dated;
}

INSTANTIATE_TEST_SUITE_P(
    Table, RetentionTest,
    ::testing::Values(
        RetentionCase{"ten or fewer: all", Every(kHour, 10, 1000), 1000, {}},
        RetentionCase{"twelve in one day: the newest ten", Every(kHour, 12, 1000), 1000, {10, 11}},
        // The days of the last week (to day 19994) each keep their newest; then each calendar
        // week its newest: week 2856 (days 19992-19998) has kept day 19998 already, week 2855
        // (19985-19991) keeps day 19991.
        RetentionCase{"hourly, then daily for two weeks",
                      HourlyThenDaily(),
                      1000,
                      {10, 11, 18, 19, 21, 22, 23, 24, 25}},
        RetentionCase{"older than a month, beyond the newest ten", TenHoursAndOneOld(), 1000, {10}},
        RetentionCase{"three times the collection's size at most",
                      Every(kHour, 5, 100 * kMiB),
                      100 * kMiB,
                      {3, 4}},
        RetentionCase{"an emptied collection keeps the copies under the floor",
                      Every(kHour, 3, 10 * kMiB),
                      130,
                      {}},
        RetentionCase{"the newest stays over any cap", Every(kHour, 2, 1024 * kMiB), 1024, {1}},
        RetentionCase{"none", {}, 0, {}}));

class BackupStoreTest : public ::testing::Test {
  protected:
    BackupStoreTest() {
        char name[] = "/tmp/backups-test-XXXXXX";
        dir_ = ::mkdtemp(name);
    }
    ~BackupStoreTest() override { fs::remove_all(dir_); }
    std::string Path(const std::string& name) const { return (dir_ / name).string(); }
    static void Write(const std::string& path, const std::string& bytes) {
        // As a save does: a new file renamed over the name.
        std::ofstream(path + ".new", std::ios::binary | std::ios::trunc) << bytes;
        fs::rename(path + ".new", path);
    }
    static std::string Read(const std::string& path) {
        std::ifstream in(path, std::ios::binary);
        return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    }
    backups::BackupStore Store() {
        return backups::BackupStore(Path("root"), [this] { return now; });
    }
    std::vector<std::string> Names(const backups::BackupStore& store, const std::string& file) {
        std::vector<std::string> names;
        for (const auto& b : store.List(file)) names.push_back(fs::path(b.path).filename());
        return names;
    }

    fs::path dir_;
    int64_t now = 1798916400;  // 2027-01-02 19:00:00 UTC
};

TEST_F(BackupStoreTest, OneInTenMinutesUnlessForcedNamedByNameAndTime) {
    const std::string file = Path("slovnik.cds");
    auto store = Store();
    EXPECT_FALSE(store.Keep(file, true));  // nothing there
    Write(file, "");
    EXPECT_FALSE(store.Keep(file, true));  // nothing in it
    Write(file, "first");
    const auto first = store.Keep(file, false);
    ASSERT_TRUE(first);
    EXPECT_EQ(fs::path(*first).parent_path(), store.FolderFor(file));
    Write(file, "second");
    now += 599;
    EXPECT_FALSE(store.Keep(file, false));
    EXPECT_TRUE(store.Keep(file, true));
    EXPECT_TRUE(store.Keep(file, true));  // the same second: a number after the time
    // Ten minutes count from the newest backup, forced ones too.
    now += 2;
    EXPECT_FALSE(store.Keep(file, false));
    now += 598;
    Write(file, "third");
    EXPECT_TRUE(store.Keep(file, false));
    EXPECT_EQ(
        Names(store, file),
        (std::vector<std::string>{"slovnik-20270102T191959Z.cds", "slovnik-20270102T190959Z-2.cds",
                                  "slovnik-20270102T190959Z.cds", "slovnik-20270102T190000Z.cds"}));
    const auto all = store.List(file);
    EXPECT_EQ(Read(all[0].path), "third");
    EXPECT_EQ(Read(all[1].path), "second");
    EXPECT_EQ(Read(all[3].path), "first");  // the hard link kept the replaced inode
    EXPECT_EQ(all[3].size, 5u);

    // A file of the same name elsewhere keeps apart; what is not a backup is not listed.
    fs::create_directory(Path("elsewhere"));
    EXPECT_NE(store.FolderFor(Path("elsewhere/slovnik.cds")), store.FolderFor(file));
    EXPECT_TRUE(store.List(Path("elsewhere/slovnik.cds")).empty());
    std::ofstream(fs::path(store.FolderFor(file)) / "notes.txt") << "mine";
    std::ofstream(fs::path(store.FolderFor(file)) / "slovnik-2027.cds") << "mine";
    EXPECT_EQ(store.List(file).size(), 4u);
}

// Where the folder may not be written the save rewrites the file in place, which would rewrite a
// hard link too: the backup is then a copy of its own.
TEST_F(BackupStoreTest, AFileRewrittenInPlaceIsCopiedNotLinked) {
    if (::geteuid() == 0) GTEST_SKIP() << "an administrator may write any folder";
    fs::create_directory(Path("locked"));
    const std::string file = Path("locked/a.cds");
    std::ofstream(file) << "old";
    fs::permissions(Path("locked"), fs::perms::owner_read | fs::perms::owner_exec);
    auto store = Store();
    const auto kept = store.Keep(file, true);
    ASSERT_TRUE(kept);
    std::ofstream(file, std::ios::trunc) << "new";  // in place
    EXPECT_EQ(Read(*kept), "old");
    fs::permissions(Path("locked"), fs::perms::owner_all);
}

TEST_F(BackupStoreTest, PruneKeepsTheNewestTenOfADay) {
    const std::string file = Path("a.xml");
    auto store = Store();
    for (int i = 0; i < 12; ++i) {
        Write(file, "version " + std::to_string(i));
        ASSERT_TRUE(store.Keep(file, false));
        now += 11 * 60;
    }
    store.Prune(file);
    const auto kept = store.List(file);
    ASSERT_EQ(kept.size(), 10u);
    EXPECT_EQ(Read(kept.front().path), "version 11");
    EXPECT_EQ(Read(kept.back().path), "version 2");
    EXPECT_EQ(fs::path(kept.front().path).extension(), ".xml");
}

TEST_F(BackupStoreTest, TheKeeperForcesOneForAnOutsideChangeEmptyingAndShrinking) {
    const std::string file = Path("a.cds");
    auto store = Store();
    backups::Keeper keeper(&store);
    Write(file, "ten records");
    keeper.Seen(file, 10);

    auto kept = keeper.BeforeSave(file, 10, false);  // the first is due
    EXPECT_TRUE(kept.backup && kept.routine && !kept.outsideChange);
    Write(file, "ten records");  // the same bytes again: that backup is dropped
    keeper.AfterSave(file, kept, 10);
    EXPECT_TRUE(store.List(file).empty());

    kept = keeper.BeforeSave(file, 10, false);
    Write(file, "eleven records");
    keeper.AfterSave(file, kept, 11);
    ASSERT_EQ(store.List(file).size(), 1u);

    struct Case {
        const char* what;
        std::function<void()> before;
        int64_t recordsAfter;
        bool emptying;
        bool outside;
    };
    const std::vector<Case> cases = {
        {"another writer", [&] { Write(file, "theirs"); }, 11, false, true},
        {"emptying", [] {}, 0, true, false},
        {"fewer than half", [] {}, 5, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        now += 1;
        c.before();
        const std::string onDisk = Read(file);
        const size_t count = store.List(file).size();
        kept = keeper.BeforeSave(file, c.recordsAfter, c.emptying);
        ASSERT_TRUE(kept.backup);
        EXPECT_EQ(kept.outsideChange, c.outside);
        EXPECT_EQ(Read(*kept.backup), onDisk);
        Write(file, "saved " + std::string(c.what));
        keeper.AfterSave(file, kept, 11);
        EXPECT_EQ(store.List(file).size(), count + 1);
    }
    // Within ten minutes and nothing forcing one: none; a failed save drops what it kept.
    EXPECT_FALSE(keeper.BeforeSave(file, 11, false).backup);
    now += 1;
    kept = keeper.BeforeSave(file, 0, true);
    ASSERT_TRUE(kept.backup);
    keeper.SaveFailed(kept);
    EXPECT_FALSE(fs::exists(*kept.backup));
    // A file that was missing when seen and exists at the save was written by someone else.
    keeper.Seen(Path("new.cds"), 0);
    Write(Path("new.cds"), "someone's");
    EXPECT_TRUE(keeper.BeforeSave(Path("new.cds"), 0, false).outsideChange);
}

TEST_F(BackupStoreTest, AForcedBackupThatCannotBeMadeStopsTheSave) {
    const std::string file = Path("a.cds");
    Write(file, "precious");
    std::ofstream(Path("root")) << "a file where the folder should be";
    auto store = Store();
    backups::Keeper keeper(&store);
    keeper.Seen(file, 4);
    EXPECT_FALSE(keeper.BeforeSave(file, 4, false).backup);  // a routine one is skipped
    try {
        keeper.BeforeSave(file, 0, true);
        FAIL() << "went on";
    } catch (const std::runtime_error& e) {
        EXPECT_EQ(std::string(e.what()),
                  "Cannot keep a backup of " + file + " before replacing it: Not a directory");
    }
}

}  // namespace
