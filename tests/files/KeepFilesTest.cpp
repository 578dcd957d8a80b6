// The pieces a save uses to keep what it replaces: the editor's lock, the identity check that
// finds another writer's change, and the copies that never follow a link.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>

#include "files/FileClone.h"
#include "files/FileIdentity.h"
#include "files/FileLock.h"

namespace {

namespace fs = std::filesystem;

class KeepFilesTest : public ::testing::Test {
  protected:
    KeepFilesTest() {
        char name[] = "/tmp/keep-files-XXXXXX";
        dir_ = ::mkdtemp(name);
    }
    ~KeepFilesTest() override { fs::remove_all(dir_); }
    std::string Path(const std::string& name) const { return (dir_ / name).string(); }
    static void Write(const std::string& path, const std::string& bytes) {
        std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
    }
    // Rewrites the file in place, keeping its modification time: only the content tells.
    static void RewriteKeepingTime(const std::string& path, const std::string& bytes) {
        struct stat st {};
        ASSERT_EQ(::stat(path.c_str(), &st), 0);
        std::fstream(path, std::ios::binary | std::ios::in | std::ios::out) << bytes;
        const struct timespec times[2] = {st.st_atim, st.st_mtim};
        ASSERT_EQ(::utimensat(AT_FDCWD, path.c_str(), times, 0), 0);
    }
    static std::string Read(const std::string& path) {
        std::ifstream in(path, std::ios::binary);
        return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    }

    fs::path dir_;
};

TEST_F(KeepFilesTest, TheLockIsSeenThroughAnyOtherDescriptionAndEndsWithItsHolder) {
    const std::string file = Path("a.cds");
    Write(file, "collection");
    fs::create_symlink(file, Path("link.cds"));
    EXPECT_FALSE(files::LockedElsewhere(file));
    {
        files::FileLock first = files::FileLock::Hold(Path("link.cds"));
        ASSERT_TRUE(first.held());
        EXPECT_TRUE(files::LockedElsewhere(file));
        // A second editor takes it too; both are shared.
        files::FileLock second = files::FileLock::Hold(file);
        EXPECT_TRUE(second.held());
        first.Release();
        EXPECT_TRUE(files::LockedElsewhere(file));
    }
    EXPECT_FALSE(files::LockedElsewhere(file));
    // A new file renamed over the name does not carry the lock of the old one.
    files::FileLock old = files::FileLock::Hold(file);
    Write(Path("new.cds"), "newer");
    fs::rename(Path("new.cds"), file);
    EXPECT_FALSE(files::LockedElsewhere(file));
    // Nothing to hold: no file, a folder.
    EXPECT_FALSE(files::FileLock::Hold(Path("missing.cds")).held());
    EXPECT_FALSE(files::FileLock::Hold(dir_.string()).held());
    EXPECT_FALSE(files::LockedElsewhere(Path("missing.cds")));
}

TEST_F(KeepFilesTest, TheIdentityTellsEveryKindOfOutsideChange) {
    const std::string file = Path("a.cds");
    const int64_t second = 1'000'000'000;
    struct Case {
        const char* what;
        bool seenWithinTick;  // seen in the timestamp tick of the last change: hash taken
        std::function<void()> change;
        bool same;
    };
    const std::vector<Case> cases = {
        {"untouched", false, [] {}, true},
        {"untouched, seen in the tick", true, [] {}, true},
        {"replaced by a rename", false,
         [&] {
             Write(Path("t"), "abcdefgh");
             fs::rename(Path("t"), file);
         },
         false},
        {"grown", false, [&] { std::ofstream(file, std::ios::app) << "x"; }, false},
        {"removed", false, [&] { fs::remove(file); }, false},
        {"same size in place, same time, seen in the tick", true,
         [&] { RewriteKeepingTime(file, "ABCDEFGH"); }, false},
        // Seen well after the last change, the time stamp is trusted: nothing is read.
        {"same size in place, same time, seen later", false,
         [&] { RewriteKeepingTime(file, "ABCDEFGH"); }, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Write(file, "abcdefgh");
        struct stat st {};
        ASSERT_EQ(::stat(file.c_str(), &st), 0);
        const int64_t modified = int64_t(st.st_mtim.tv_sec) * second + st.st_mtim.tv_nsec;
        const auto seen =
            files::IdentityOf(file, modified + (c.seenWithinTick ? 1000 : 5 * second), second);
        ASSERT_TRUE(seen);
        EXPECT_EQ(seen->contentHash.has_value(), c.seenWithinTick);
        c.change();
        EXPECT_EQ(files::StillTheSame(*seen, file), c.same);
    }
    EXPECT_FALSE(files::IdentityOf(dir_.string()));
}

TEST_F(KeepFilesTest, ClonesNeverFollowALinkNorReplaceAFile) {
    const std::string file = Path("a.cds");
    Write(file, "old content");
    // A hard link keeps the old inode once a new file is renamed over the name.
    EXPECT_EQ(files::CloneFile(file, Path("linked"), true), files::CloneKind::Link);
    EXPECT_NE(files::CloneFile(file, Path("copied"), false), files::CloneKind::Link);
    Write(Path("new"), "new content");
    fs::rename(Path("new"), file);
    EXPECT_EQ(Read(Path("linked")), "old content");
    EXPECT_EQ(Read(Path("copied")), "old content");
    // A taken name, even a dangling link, refuses and is left alone.
    Write(Path("victim"), "victim");
    fs::create_symlink(Path("victim"), Path("planted"));
    fs::create_symlink(Path("nowhere"), Path("dangling"));
    for (const char* taken : {"copied", "planted", "dangling"})
        for (const bool mayLink : {true, false})
            EXPECT_THROW(files::CloneFile(file, Path(taken), mayLink), std::system_error) << taken;
    EXPECT_EQ(Read(Path("victim")), "victim");
    EXPECT_FALSE(fs::exists(Path("nowhere")));

    Write(Path("a.cds.bak"), "the user's own");
    fs::create_symlink(Path("victim"), Path("a.cds.2.bak"));
    EXPECT_EQ(files::CopyToFreeName(file, file), Path("a.cds.3.bak"));
    EXPECT_EQ(Read(Path("a.cds.3.bak")), "new content");
    EXPECT_EQ(Read(Path("a.cds.bak")), "the user's own");
    EXPECT_EQ(Read(Path("victim")), "victim");
    EXPECT_THROW(files::CloneFile(Path("missing"), Path("x"), false), std::system_error);
    EXPECT_FALSE(fs::exists(Path("x")));
}

}  // namespace
