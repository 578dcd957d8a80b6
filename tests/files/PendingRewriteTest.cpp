// The rewrite in place (a file that may be written in a folder that may not) through a writer
// killed at chosen moments: the next reader finishes it, or leaves a file changed since alone.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <set>
#include <string>

#include "files/AtomicWriter.h"
#include "files/PendingRewrite.h"

namespace fs = std::filesystem;

namespace {

constexpr uid_t kNobody = 65534;

class PendingRewriteTest : public ::testing::Test {
  protected:
    PendingRewriteTest() {
        char pattern[] = "/tmp/zb-rewrite-XXXXXX";
        dir_ = ::mkdtemp(pattern);
        fs::create_directory(locked());
        fs::create_directory(dir_ / "state");
        ::setenv("XDG_STATE_HOME", (dir_ / "state").c_str(), 1);
        if (::geteuid() == 0) {
            // An administrator may write any folder: the writer runs as an ordinary account.
            ::chmod(dir_.c_str(), 0755);
            (void)!::chown((dir_ / "state").c_str(), kNobody, kNobody);
        }
    }
    ~PendingRewriteTest() override {
        ::chmod(locked().c_str(), 0755);
        fs::remove_all(dir_);
        ::unsetenv("XDG_STATE_HOME");
    }

    fs::path locked() const { return dir_ / "locked"; }
    std::string target() const { return (locked() / "a.cds").string(); }
    std::set<std::string> Notes() const {
        std::set<std::string> names;
        for (const auto& e : fs::recursive_directory_iterator(dir_ / "state"))
            if (!e.is_directory()) names.insert(e.path().filename());
        return names;
    }
    static std::string Read(const std::string& name) {
        std::ifstream in(name, std::ios::binary);
        return {std::istreambuf_iterator<char>(in), {}};
    }
    // The old content, in a folder that the writer may not write.
    void PutOld(const std::string& bytes) {
        ::chmod(locked().c_str(), 0755);
        std::ofstream(target(), std::ios::binary | std::ios::trunc) << bytes;
        (void)!::chown(target().c_str(), kNobody, kNobody);
        ::chmod(locked().c_str(), ::geteuid() == 0 ? 0755 : 0555);
    }
    // Runs `write` in a child that cannot write the folder; its exit status or signal.
    static int InChild(const std::function<void()>& write) {
        const pid_t child = ::fork();
        if (child == 0) {
            if (::geteuid() == 0 && (::setgid(kNobody) != 0 || ::setuid(kNobody) != 0)) ::_exit(3);
            try {
                write();
            } catch (const std::exception&) {
                ::_exit(4);
            }
            ::_exit(0);
        }
        int status = 0;
        ::waitpid(child, &status, 0);
        return WIFSIGNALED(status) ? 128 + WTERMSIG(status) : WEXITSTATUS(status);
    }
    static void KillAfter(const std::string& target, const std::string& content, uint64_t bytes) {
        files::CrashPlan crash;
        crash.afterBytes = bytes;
        files::WriteOptions options;
        options.crash = &crash;
        files::ReplaceFile(target, content, options);
    }

    fs::path dir_;
};

std::string Pattern(char c, size_t size) {
    std::string s(size, c);
    for (size_t i = 0; i < size; i += 97) s[i] = static_cast<char>('a' + i % 26);
    return s;
}

TEST_F(PendingRewriteTest, AnUndisturbedRewriteInPlaceLeavesTheNewContentAndNoNote) {
    PutOld(Pattern('o', 50000));
    EXPECT_EQ(InChild([&] { files::ReplaceFile(target(), "new"); }), 0);
    EXPECT_EQ(Read(target()), "new");
    EXPECT_EQ(Notes(), std::set<std::string>{});
    EXPECT_EQ(fs::directory_iterator(locked())->path().filename(), "a.cds");
}

// Killed after each of these many bytes of the rewrite, with new content shorter and longer than
// the old: the file is changed, a note is left, and the next reader makes the file the new content.
TEST_F(PendingRewriteTest, AKilledRewriteIsFinishedByTheNextReader) {
    struct Case {
        size_t oldSize, newSize, killAfter;
    };
    const Case cases[] = {{30000, 20000, 0},     {30000, 20000, 10000}, {30000, 20000, 20000},
                          {20000, 50000, 0},     {20000, 50000, 4096},  {20000, 50000, 33333},
                          {20000, 50000, 50000}, {1, 9000, 5}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.oldSize) + " -> " + std::to_string(c.newSize) +
                     " killed after " + std::to_string(c.killAfter));
        const std::string old = Pattern('o', c.oldSize), fresh = Pattern('n', c.newSize);
        PutOld(old);
        EXPECT_EQ(InChild([&] { KillAfter(target(), fresh, c.killAfter); }), 128 + SIGKILL);
        EXPECT_EQ(Notes().size(), 1u);
        files::FinishPendingRewrite(target());
        EXPECT_TRUE(Read(target()) == fresh);
        EXPECT_EQ(Notes(), std::set<std::string>{});
        EXPECT_FALSE(files::FinishPendingRewrite(target()));
    }
}

// The next save over a file whose rewrite was left pending finishes that one first, then writes.
TEST_F(PendingRewriteTest, TheNextSaveFinishesAPendingRewriteFirst) {
    PutOld(Pattern('o', 40000));
    EXPECT_EQ(InChild([&] { KillAfter(target(), Pattern('n', 30000), 12345); }), 128 + SIGKILL);
    EXPECT_EQ(InChild([&] { files::ReplaceFile(target(), "newer"); }), 0);
    EXPECT_EQ(Read(target()), "newer");
    EXPECT_EQ(Notes(), std::set<std::string>{});
}

// A note whose file has been changed or replaced since by someone else is dropped; that file stays.
TEST_F(PendingRewriteTest, ANoteForAFileChangedSinceIsDroppedAndTheFileKept) {
    const std::string old = Pattern('o', 30000), fresh = Pattern('n', 30000);
    const std::function<void()> changes[] = {
        [&] {  // edited in place by another program
            std::fstream f(target(), std::ios::in | std::ios::out | std::ios::binary);
            f.seekp(25000);
            f << "someone's edit";
        },
        [&] {  // replaced by another file of the same name
            ::chmod(locked().c_str(), 0755);
            fs::remove(target());
            std::ofstream(target(), std::ios::binary) << "another file";
        },
        [&] {  // cut short
            fs::resize_file(target(), 100);
        }};
    for (const auto& change : changes) {
        PutOld(old);
        EXPECT_EQ(InChild([&] { KillAfter(target(), fresh, 8000); }), 128 + SIGKILL);
        change();
        const std::string theirs = Read(target());
        EXPECT_FALSE(files::FinishPendingRewrite(target()));
        EXPECT_TRUE(Read(target()) == theirs);
        EXPECT_EQ(Notes(), std::set<std::string>{});
    }
}

// Without a place for the note the rewrite in place is refused, and the file stays as it was.
TEST_F(PendingRewriteTest, NoPlaceForTheNoteRefusesTheRewrite) {
    PutOld("old");
    fs::remove_all(dir_ / "state");
    std::ofstream(dir_ / "state") << "a file where the folder would be";
    EXPECT_EQ(InChild([&] { files::ReplaceFile(target(), "new"); }), 4);
    EXPECT_EQ(Read(target()), "old");
    fs::remove(dir_ / "state");
    fs::create_directory(dir_ / "state");
}

}  // namespace
