#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>

#include "files/AtomicWriter.h"

namespace fs = std::filesystem;
using files::AtomicWriter;
using files::FailurePlan;
using files::WriteError;

namespace {

class AtomicWriterTest : public ::testing::Test {
  protected:
    AtomicWriterTest() {
        char pattern[] = "/tmp/zb-files-XXXXXX";
        dir_ = ::mkdtemp(pattern);
    }
    ~AtomicWriterTest() override { fs::remove_all(dir_); }

    std::string path(const std::string& name) const { return (dir_ / name).string(); }
    std::set<std::string> Entries() const {
        std::set<std::string> names;
        for (const auto& e : fs::directory_iterator(dir_)) names.insert(e.path().filename());
        return names;
    }
    static std::string Read(const std::string& name) {
        std::ifstream in(name, std::ios::binary);
        return {std::istreambuf_iterator<char>(in), {}};
    }
    static void Write(const std::string& name, const std::string& bytes) {
        std::ofstream(name, std::ios::binary) << bytes;
    }

    fs::path dir_;
};

TEST_F(AtomicWriterTest, ReplacesTheContentKeepsThePermissionsAndLeavesNothingElse) {
    const std::string target = path("a.cds");
    Write(target, "old content");
    ::chmod(target.c_str(), 0640);
    files::ReplaceFile(target, "new");
    EXPECT_EQ(Read(target), "new");
    struct stat st {};
    ::stat(target.c_str(), &st);
    EXPECT_EQ(st.st_mode & 07777, 0640u);
    EXPECT_EQ(Entries(), std::set<std::string>{"a.cds"});

    files::ReplaceFile(path("b.cds"), "");
    EXPECT_EQ(Read(path("b.cds")), "");
}

// The longest names the file system allows, also of two-byte letters: the temporary name beside
// the target must stay legal too.
TEST_F(AtomicWriterTest, NamesOfTheLongestLengthAreReplacedToo) {
    std::string czech;
    for (int i = 0; i < 127; ++i) czech += "ž";
    for (const std::string& name : {std::string(255, 'n'), czech + "x"}) {
        SCOPED_TRACE(name.size());
        files::ReplaceFile(path(name), "first");
        files::ReplaceFile(path(name), "second");
        EXPECT_EQ(Read(path(name)), "second");
        EXPECT_EQ(Entries(), std::set<std::string>{name});
        fs::remove(path(name));
    }
}

TEST_F(AtomicWriterTest, ALinkIsFollowedAndTheFileItNamesReplaced) {
    Write(path("real.cds"), "old");
    fs::create_symlink("real.cds", dir_ / "link.cds");
    files::ReplaceFile(path("link.cds"), "new");
    EXPECT_TRUE(fs::is_symlink(dir_ / "link.cds"));
    EXPECT_EQ(Read(path("real.cds")), "new");
}

TEST_F(AtomicWriterTest, RefusesWhatCannotBeReplaced) {
    fs::create_directory(dir_ / "folder");
    Write(path("readonly.cds"), "keep");
    ::chmod(path("readonly.cds").c_str(), 0444);
    const struct {
        std::string target;
        int error;
    } cases[] = {{"", ENOENT},
                 {path("folder"), EISDIR},
                 {path("missing/x.cds"), ENOENT},
                 {path("readonly.cds"), EACCES}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.target);
        try {
            AtomicWriter writer(c.target);
            ADD_FAILURE() << "not refused";
        } catch (const WriteError& e) {
            EXPECT_EQ(e.step(), WriteError::Step::Open);
            EXPECT_EQ(e.error(), c.error);
        }
    }
    EXPECT_EQ(Read(path("readonly.cds")), "keep");
    files::WriteOptions lenient;
    lenient.refuseReadOnly = false;
    if (::geteuid() == 0) {  // only an account that may override the permission gets further
        files::ReplaceFile(path("readonly.cds"), "new", lenient);
        EXPECT_EQ(Read(path("readonly.cds")), "new");
    }
}

// A failing device at every step, with the errors a full or broken disk gives: the old file is
// intact, nothing is left beside it, and the error names the step and the reason.
TEST_F(AtomicWriterTest, AFailingDeviceLeavesTheOldFileAndNothingElse) {
    const std::string old(1000, 'o');
    const std::string fresh(3000, 'n');
    struct Case {
        const char* name;
        FailurePlan plan;
        WriteError::Step step;
    };
    std::vector<Case> cases;
    for (const uint64_t n : {uint64_t{0}, uint64_t{1}, uint64_t{1000}, uint64_t{2999}})
        cases.push_back({"write", FailurePlan{n, false, false, ENOSPC}, WriteError::Step::Write});
    cases.push_back({"sync", FailurePlan{std::nullopt, true, false, EIO}, WriteError::Step::Sync});
    cases.push_back(
        {"rename", FailurePlan{std::nullopt, false, true, EDQUOT}, WriteError::Step::Rename});
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.name) + " after " +
                     std::to_string(c.plan.failAfter.value_or(0)));
        const std::string target = path("a.cds");
        Write(target, old);
        files::WriteOptions options;
        options.failure = &c.plan;
        AtomicWriter writer(target, options);
        // In pieces, as the store writes.
        for (size_t at = 0; at < fresh.size(); at += 700)
            writer.Write(fresh.data() + at, std::min<size_t>(700, fresh.size() - at));
        try {
            writer.Commit();
            ADD_FAILURE() << "no error";
        } catch (const WriteError& e) {
            EXPECT_EQ(e.step(), c.step);
            EXPECT_EQ(e.error(), c.plan.error);
        }
        EXPECT_EQ(Read(target), old);
        EXPECT_EQ(Entries(), std::set<std::string>{"a.cds"});
    }
}

TEST_F(AtomicWriterTest, AnAbandonedWriteLeavesNothing) {
    Write(path("a.cds"), "old");
    {
        AtomicWriter writer(path("a.cds"));
        writer.Write("new", 3);
    }
    EXPECT_EQ(Read(path("a.cds")), "old");
    EXPECT_EQ(Entries(), std::set<std::string>{"a.cds"});
}

// Where the file system has unnamed files, a write in progress has no name in the folder, so a
// process killed in the middle leaves nothing behind.
TEST_F(AtomicWriterTest, AWriteInProgressHasNoNameWhereTheFileSystemAllows) {
    const int probe = ::open(dir_.c_str(), O_TMPFILE | O_WRONLY, 0600);
    if (probe < 0) GTEST_SKIP() << "no unnamed files on this file system";
    ::close(probe);
    AtomicWriter writer(path("a.cds"));
    writer.Write("partly", 6);
    EXPECT_EQ(Entries(), std::set<std::string>{});
    writer.Commit();
    EXPECT_EQ(Entries(), std::set<std::string>{"a.cds"});
    EXPECT_EQ(Read(path("a.cds")), "partly");
}

// A writer killed between naming its file and the rename leaves the name; the next save removes
// it, and nothing else: not a file of someone else's that merely has a name of that form and the
// number of a process that no longer runs.
TEST_F(AtomicWriterTest, LeftoversOfWritersThatNoLongerRunAreRemoved) {
    const int probe = ::open(dir_.c_str(), O_TMPFILE | O_WRONLY, 0600);
    if (probe < 0) GTEST_SKIP() << "no unnamed files on this file system";
    ::close(probe);
    const pid_t killed = ::fork();
    if (killed == 0) {
        files::CrashPlan crash;
        crash.beforeRename = true;
        files::WriteOptions options;
        options.crash = &crash;
        files::ReplaceFile(path("a.cds"), "left", options);
        ::_exit(0);
    }
    int status = 0;
    ::waitpid(killed, &status, 0);
    ASSERT_TRUE(WIFSIGNALED(status));
    const std::set<std::string> left = Entries();
    ASSERT_EQ(left.size(), 1u);
    if (::getxattr(path(*left.begin()).c_str(), "user.zemboria.temporary", nullptr, 0) < 0)
        GTEST_SKIP() << "no extended attributes on this file system";

    const std::string dead = std::to_string(killed);
    const std::string theirs[] = {".a.cds." + dead + ".0", ".a.cds." + dead + ".0123456789abcdef",
                                  ".a.cds." + std::to_string(::getpid()) + ".7", ".b.cds.1.0"};
    for (const std::string& name : theirs) Write(path(name), "someone's");
    files::ReplaceFile(path("a.cds"), "new");
    std::set<std::string> expected(std::begin(theirs), std::end(theirs));
    expected.insert("a.cds");
    EXPECT_EQ(Entries(), expected);
    for (const std::string& name : theirs) EXPECT_EQ(Read(path(name)), "someone's") << name;
}

// A folder that may not be written but a file that may: the file is rewritten in place, unless
// the caller refuses that.
TEST_F(AtomicWriterTest, InPlaceOnlyWhereTheFolderIsLockedAndTheCallerAllows) {
    if (::geteuid() == 0) GTEST_SKIP() << "an administrator may write any folder";
    fs::create_directory(dir_ / "locked");
    const std::string target = path("locked/a.cds");
    Write(target, "old content");
    ::chmod((dir_ / "locked").c_str(), 0555);
    ::setenv("XDG_STATE_HOME", (dir_ / "state").c_str(), 1);  // the note of the rewrite
    files::ReplaceFile(target, "new");
    EXPECT_EQ(Read(target), "new");
    files::WriteOptions strict;
    strict.allowInPlace = false;
    EXPECT_THROW(files::ReplaceFile(target, "newer", strict), WriteError);
    EXPECT_EQ(Read(target), "new");
    ::chmod((dir_ / "locked").c_str(), 0755);
    ::unsetenv("XDG_STATE_HOME");
}

// Two processes replacing one file over and over: whoever renames last wins, and the file is
// always one writer's whole content, never a mix.
TEST_F(AtomicWriterTest, RacingWritersNeverMixTheirContent) {
    const std::string target = path("a.cds");
    const std::string first(200000, 'a');
    const std::string second(150000, 'b');
    files::ReplaceFile(target, first);
    const pid_t child = ::fork();
    if (child == 0) {
        for (int i = 0; i < 200; ++i) files::ReplaceFile(target, second);
        ::_exit(0);
    }
    int seen = 0;
    for (int i = 0; i < 200; ++i) {
        files::ReplaceFile(target, first);
        const std::string now = Read(target);
        seen += now == first || now == second;
    }
    int status = 0;
    ::waitpid(child, &status, 0);
    EXPECT_EQ(seen, 200);
    const std::string last = Read(target);
    EXPECT_TRUE(last == first || last == second);
    EXPECT_EQ(Entries(), std::set<std::string>{"a.cds"});
}

}  // namespace
