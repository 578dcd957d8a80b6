#include <grp.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <set>
#include <stdexcept>

#include "TestSupport.h"
#include "db/DbError.h"
#include "db/EngineLoader.h"
#include "db/LibrarySearch.h"
#include "midas/dsintf.h"
#include "registry/Registry.h"

namespace {

namespace fs = std::filesystem;
using dbtest::TempDir;

// A library already loaded in this process would answer a request by bare name, so the cases that
// must load nothing run in a fresh process (the test binary started again for this test alone).
// The child removes its own temporary folders, since it ends without unwinding.
void ExpectLoadErrorInFreshProcess(const std::function<void()>& load, const fs::path& scratch) {
    // In this style the child starts the test binary again and repeats the test up to this point,
    // so it has no library loaded by earlier tests. The setup before the call therefore runs in
    // both processes.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            int status = 3;
            try {
                // The exit status tells the outcomes apart: 0 for the expected message, 4 for
                // another message, and 3 if the load returned normally.
                load();
                std::fputs("loaded a library\n", stderr);
            } catch (const db::DbError& e) {
                std::fputs(e.what(), stderr);
                status = std::string(e.what()) == "Error loading MIDAS.DLL" ? 0 : 4;
            }
            std::error_code ec;
            fs::current_path(fs::temp_directory_path(), ec);
            fs::remove_all(scratch, ec);
            if (const char* xdg = std::getenv("XDG_DATA_HOME")) fs::remove_all(xdg, ec);
            std::_Exit(status);
        },
        ::testing::ExitedWithCode(0), "");
}

// What key 1 holds before the load: no value, the path of the copy in "elsewhere", a path with no
// file, or a number in place of text.
enum class Key1 { Missing, NamesElsewhere, NamesMissingFile, WrongType };
enum class Expect { Elsewhere, ProgramFolder, Error };

// One row: the registry and folder layout before the load, and which copy must then be loaded, if
// any.
struct LoaderCase {
    const char* name;
    Key1 key1;
    bool key2NamesElsewhere;
    bool copyInProgramFolder;
    Expect expect;
};

// Names the row in test output.
void PrintTo(const LoaderCase& c, std::ostream* os) {
    *os << c.name;
}

class DbEngineLoaderTest : public ::testing::TestWithParam<LoaderCase> {
  protected:
    // Only "elsewhere" gets a copy here. The program folder starts empty, because the row decides
    // whether it has one.
    DbEngineLoaderTest() {
        fs::create_directories(elsewhere());
        fs::create_directories(program());
        fs::copy_file(dbtest::BuiltEngine(), elsewhere() / "MIDAS.DLL");
    }
    fs::path elsewhere() const { return dir_ / "elsewhere"; }
    fs::path program() const { return dir_ / "program"; }
    // The default root, so that the program folder copy's self-registration lands where we read.
    fs::path root() const { return registry::Registry::DefaultRoot(); }

    TempDir dir_;
};

TEST_P(DbEngineLoaderTest, FindsTheEngineThroughKeyOne) {
    const LoaderCase& c = GetParam();
    // The default root outlives a single test, and a copy loaded for an earlier row may have
    // registered itself there.
    fs::remove_all(root());
    registry::Registry reg(root());
    const std::string other = (elsewhere() / "MIDAS.DLL").string();
    switch (c.key1) {
        case Key1::Missing:
            break;
        case Key1::NamesElsewhere:
            reg.WriteDefaultValue(registry::kEngineKeys[0], other);
            break;
        case Key1::NamesMissingFile:
            reg.WriteDefaultValue(registry::kEngineKeys[0], (dir_ / "gone/MIDAS.DLL").string());
            break;
        case Key1::WrongType:
            // The length is given because the value holds zero bytes, which would end a C string
            // after the first byte.
            reg.WriteDefaultValueRaw(registry::kEngineKeys[0], registry::ValueType::DWord,
                                     std::string("\x01\x00\x00\x00", 4));
            break;
    }
    if (c.key2NamesElsewhere) reg.WriteDefaultValue(registry::kEngineKeys[1], other);
    if (c.copyInProgramFolder) fs::copy_file(dbtest::BuiltEngine(), program() / "MIDAS.DLL");

    db::EngineLoader loader(root(), program());
    // The error rows end here, since the load is tried only in the child and this process has no
    // engine objects to check.
    if (c.expect == Expect::Error) {
        ExpectLoadErrorInFreshProcess([&] { loader.CreateBase(); }, dir_.path());
        return;
    }
    auto base = loader.CreateBase();
    ASSERT_TRUE(base);
    EXPECT_TRUE(loader.CreateCursor());
    const fs::path expected =
        c.expect == Expect::Elsewhere ? elsewhere() / "MIDAS.DLL" : program() / "MIDAS.DLL";
    // Canonical paths are compared, so different spellings of the same file count as equal.
    EXPECT_EQ(fs::canonical(loader.LoadedFile()), fs::canonical(expected));
    if (c.key1 != Key1::NamesElsewhere) {
        // The program folder's copy registered itself before it was loaded.
        EXPECT_EQ(fs::canonical(reg.ReadDefaultValue(registry::kEngineKeys[0])),
                  fs::canonical(expected));
        for (const char* key : registry::kEngineKeys)
            EXPECT_FALSE(reg.ReadDefaultValue(key).empty()) << key;
    }
}

// A missing key 1 and a key 1 that names a missing file differ: the first falls back to the
// program folder, the second fails even with a copy there. In the last row key 2 names a usable
// library and the load still fails, so key 2 is no substitute for key 1.
INSTANTIATE_TEST_SUITE_P(
    RegistrationCases, DbEngineLoaderTest,
    ::testing::Values(
        LoaderCase{"key1_names_a_library_elsewhere", Key1::NamesElsewhere, false, true,
                   Expect::Elsewhere},
        LoaderCase{"key1_missing_copy_beside_program", Key1::Missing, false, true,
                   Expect::ProgramFolder},
        LoaderCase{"key1_names_missing_file_despite_copy_beside", Key1::NamesMissingFile, false,
                   true, Expect::Error},
        LoaderCase{"only_key2_registered", Key1::Missing, true, true, Expect::ProgramFolder},
        LoaderCase{"key1_of_wrong_type", Key1::WrongType, false, true, Expect::ProgramFolder},
        LoaderCase{"nothing_registered_nothing_beside", Key1::Missing, true, false, Expect::Error}),
    [](const auto& info) { return std::string(info.param.name); });

// A loader that reads a registry of its own loads the copy beside the program without letting it
// register itself: the library would write into the user's registry, not the one read.
TEST(DbEngineLoader, APrivateRegistryLeavesTheUsersUntouched) {
    TempDir dir;
    fs::create_directories(dir / "program");
    fs::copy_file(dbtest::BuiltEngine(), dir / "program" / "MIDAS.DLL");
    const fs::path users = registry::Registry::DefaultRoot();
    // Cleared first, so that the folder can exist afterwards only if the load wrote to it.
    fs::remove_all(users);
    db::EngineLoader loader(dir / "registry", dir / "program");
    ASSERT_TRUE(loader.CreateBase());
    EXPECT_EQ(fs::canonical(loader.LoadedFile()), fs::canonical(dir / "program" / "MIDAS.DLL"));
    EXPECT_FALSE(fs::exists(users));
    // The private registry is not created either: the loader only reads it and takes its absence
    // as no key 1.
    EXPECT_FALSE(fs::exists(dir / "registry"));
}

// Loading with `dir`/registry and `dir`/program, from `dir`/cwd as the current folder, fails.
void ExpectNoLoadFromTheCurrentFolder(const TempDir& dir) {
    db::EngineLoader loader(dir / "registry", dir / "program");
    ExpectLoadErrorInFreshProcess(
        [&] {
            // The current folder is changed inside the child only, so later tests in this process
            // keep theirs.
            fs::current_path(dir / "cwd");
            loader.Load();
        },
        dir.path());
}

TEST(DbEngineLoader, NeverLoadsFromTheCurrentFolder) {
    TempDir dir;
    fs::create_directories(dir / "cwd");
    fs::create_directories(dir / "program");
    // The only copy is in the current folder, with no registry and an empty program folder, so any
    // load that succeeds must have come from there.
    fs::copy_file(dbtest::BuiltEngine(), dir / "cwd" / "MIDAS.DLL");
    ExpectNoLoadFromTheCurrentFolder(dir);
}

// Key 1 names something that is not a library file given by its full path: nothing loads, not
// even the usable copies beside the program and in the current folder, and the registry stays.
struct UnusableKeyOne {
    const char* name;
    std::function<std::string(const fs::path& dir)> make;  // returns key 1's value
};

void PrintTo(const UnusableKeyOne& c, std::ostream* os) {
    *os << c.name;
}

class DbEngineLoaderUnusableKeyOne : public ::testing::TestWithParam<UnusableKeyOne> {};

TEST_P(DbEngineLoaderUnusableKeyOne, GivesTheLoadErrorAndNothingElse) {
    TempDir dir;
    for (const char* folder : {"program", "cwd"}) {
        fs::create_directories(dir / folder);
        fs::copy_file(dbtest::BuiltEngine(), dir / folder / "MIDAS.DLL");
    }
    // Called after the folders are filled, because one of the values names the program folder
    // itself.
    const std::string value = GetParam().make(dir.path());
    registry::Registry reg(dir / "registry");
    reg.WriteDefaultValue(registry::kEngineKeys[0], value);
    ExpectNoLoadFromTheCurrentFolder(dir);
    EXPECT_EQ(reg.ReadDefaultValue(registry::kEngineKeys[0]), value);
    EXPECT_TRUE(reg.ReadDefaultValue(registry::kEngineKeys[1]).empty());
}

INSTANTIATE_TEST_SUITE_P(
    Values, DbEngineLoaderUnusableKeyOne,
    ::testing::Values(
        UnusableKeyOne{"folder", [](const fs::path& dir) { return (dir / "program").string(); }},
        UnusableKeyOne{"device", [](const fs::path&) { return std::string("/dev/zero"); }},
        UnusableKeyOne{"pipe",
                       [](const fs::path& dir) {
                           // Opening a pipe for reading normally waits for a writer, and none ever
                           // comes here, so a loader that simply opened the file would hang.
                           const fs::path pipe = dir / "pipe";
                           if (::mkfifo(pipe.c_str(), 0644) != 0)
                               throw std::runtime_error("mkfifo");
                           return pipe.string();
                       }},
        UnusableKeyOne{"file_without_read_permission",
                       [](const fs::path& dir) {
                           const fs::path copy = dir / "unreadable" / "MIDAS.DLL";
                           fs::create_directories(copy.parent_path());
                           fs::copy_file(dbtest::BuiltEngine(), copy);
                           // Replaces all the permission bits, so the copy is left with write
                           // permission for its owner and no read permission.
                           fs::permissions(copy, fs::perms::owner_write);
                           return copy.string();
                       }},
        UnusableKeyOne{"not_a_library",
                       [](const fs::path& dir) {
                           // An ordinary readable file with a full path, so only its content makes
                           // it unusable.
                           dbtest::WriteFile(dir / "text.DLL", "not a library");
                           return (dir / "text.DLL").string();
                       }},
        UnusableKeyOne{"bare_name", [](const fs::path&) { return std::string("MIDAS.DLL"); }},
        UnusableKeyOne{"relative_path_into_the_current_folder",
                       [](const fs::path&) { return std::string("./MIDAS.DLL"); }}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(DbEngineLoader, LoadsOnceThenNoLongerReadsTheRegistry) {
    TempDir dir;
    registry::Registry reg(dir / "registry");
    reg.WriteDefaultValue(registry::kEngineKeys[0], (dir / "gone/MIDAS.DLL").string());
    db::EngineLoader loader(dir / "registry", dir / "program");
    // A failed load is not remembered: the same loader reads the registry again on the next call
    // and so picks up the repaired key.
    EXPECT_THROW(loader.Load(), db::DbError);

    // The repair: key 1 now names a usable copy, and the next need loads it.
    reg.WriteDefaultValue(registry::kEngineKeys[0], dbtest::BuiltEngine().string());
    loader.Load();
    ASSERT_TRUE(loader.IsLoaded());
    const std::string loaded = loader.LoadedName();

    // Key 1 is broken again after the load. CreateBase must still work and the loaded name must
    // stay, since a loaded engine is kept.
    reg.WriteDefaultValue(registry::kEngineKeys[0], (dir / "gone/MIDAS.DLL").string());
    EXPECT_TRUE(loader.CreateBase());
    EXPECT_EQ(loader.LoadedName(), loaded);
}

// Sets or clears the write permission of `top` and of everything below it.
void SetWritable(const fs::path& top, bool writable) {
    // The write bit for others is left as it is, so only owner and group access change.
    const auto write = fs::perms::owner_write | fs::perms::group_write;
    const auto options = writable ? fs::perm_options::add : fs::perm_options::remove;
    std::error_code ec;
    fs::permissions(top, write, options, ec);
    for (fs::recursive_directory_iterator it(top, ec), end; !ec && it != end; it.increment(ec))
        fs::permissions(it->path(), write, options | fs::perm_options::nofollow, ec);
}

// An account that may read the registry but not write it: the class library still finds key 1.
// The registries lose their write permission; a root test run, which permission bits do not stop,
// drops to the unprivileged account 65534 in the child first.
TEST(DbEngineLoader, ReadOnlyRegistryStillNamesTheEngine) {
    TempDir dir;
    // Lets the unprivileged account enter the test folder and read it. Without this the child
    // could fail on access to the folder, not on what the registry says.
    fs::permissions(dir.path(),
                    fs::perms::others_read | fs::perms::others_exec | fs::perms::group_read |
                        fs::perms::group_exec,
                    fs::perm_options::add);
    fs::create_directories(dir / "program");
    fs::create_directories(dir / "elsewhere");
    fs::copy_file(dbtest::BuiltEngine(), dir / "program" / "MIDAS.DLL");
    fs::copy_file(dbtest::BuiltEngine(), dir / "elsewhere" / "MIDAS.DLL");
    registry::Registry(dir / "missing")
        .WriteDefaultValue(registry::kEngineKeys[0], (dir / "gone/MIDAS.DLL").string());
    registry::Registry(dir / "usable")
        .WriteDefaultValue(registry::kEngineKeys[0], (dir / "elsewhere" / "MIDAS.DLL").string());
    // Done after both registries are written, since writing the keys needs the permission that is
    // removed here.
    SetWritable(dir / "missing", false);
    SetWritable(dir / "usable", false);

    const pid_t child = fork();
    if (child == 0) {
        // The order matters: groups and group id are dropped first, because after setuid the
        // process no longer has the right to change them. Status 99 marks a failed drop, apart
        // from the failure count, which is at most 2.
        if (geteuid() == 0 &&
            (setgroups(0, nullptr) != 0 || setgid(65534) != 0 || setuid(65534) != 0))
            _exit(99);
        // Assertion results in a forked child do not reach the parent, so failures are counted and
        // handed back as the exit status.
        int failures = 0;
        // Key 1 names a missing file here, so the load must fail although the program folder has a
        // usable copy.
        db::EngineLoader toMissing(dir / "missing", dir / "program");
        try {
            toMissing.Load();
            std::fprintf(stderr, "loaded %s in place of the missing registered file\n",
                         toMissing.LoadedName().c_str());
            ++failures;
        } catch (const db::DbError& e) {
            if (std::string(e.what()) != "Error loading MIDAS.DLL") ++failures;
        }
        db::EngineLoader toUsable(dir / "usable", dir / "program");
        try {
            toUsable.Load();
            // Loading something is not enough: it must be the registered copy, not the one in the
            // program folder.
            if (fs::canonical(toUsable.LoadedFile()) !=
                fs::canonical(dir / "elsewhere" / "MIDAS.DLL")) {
                std::fprintf(stderr, "loaded %s\n", toUsable.LoadedName().c_str());
                ++failures;
            }
        } catch (const std::exception& e) {
            std::fprintf(stderr, "%s\n", e.what());
            ++failures;
        }
        // Leaves without running destructors, so the child does not remove the temporary folder
        // that the parent still uses.
        _exit(failures);
    }
    int status = 0;
    waitpid(child, &status, 0);
    // Write permission comes back before the assertions, since ASSERT_TRUE returns on failure and
    // the temporary folder must still be removable then.
    SetWritable(dir / "missing", true);
    SetWritable(dir / "usable", true);
    // A child ended by a signal has no exit status to read, so this is checked before the failure
    // count.
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
}

// An empty entry in LD_LIBRARY_PATH (a trailing ":") or a relative one means the current folder
// to the system loader: with nothing registered and no copy beside the program, the copy in the
// current folder must still not load. The loader reads the variable at the start of a process,
// so the fresh process is started with it.
TEST(DbEngineLoader, EmptyOrRelativeLibraryPathEntriesNeverLoadFromTheCurrentFolder) {
    for (const char* value : {"/nonexistent:", ":/nonexistent", "/nonexistent::", ".", "cwd"}) {
        SCOPED_TRACE(value);
        TempDir dir;
        fs::create_directories(dir / "cwd" / "cwd");
        fs::create_directories(dir / "program");
        fs::copy_file(dbtest::BuiltEngine(), dir / "cwd" / "MIDAS.DLL");
        fs::copy_file(dbtest::BuiltEngine(), dir / "cwd" / "cwd" / "MIDAS.DLL");
        ::setenv("LD_LIBRARY_PATH", value, 1);
        ExpectNoLoadFromTheCurrentFolder(dir);
        ::unsetenv("LD_LIBRARY_PATH");
    }
}

// A full folder of LD_LIBRARY_PATH is searched, and the library is loaded by its full path there.
TEST(DbEngineLoader, FindsTheEngineInALibraryPathFolderByItsFullPath) {
    TempDir dir;
    fs::create_directories(dir / "lib");
    fs::create_directories(dir / "program");
    fs::copy_file(dbtest::BuiltEngine(), dir / "lib" / "MIDAS.DLL");
    ::setenv("LD_LIBRARY_PATH",
             (":" + (dir / "nothing").string() + ":" + (dir / "lib").string()).c_str(), 1);
    db::EngineLoader loader(dir / "registry", dir / "program");
    EXPECT_TRUE(loader.CreateBase());
    ::unsetenv("LD_LIBRARY_PATH");
    EXPECT_EQ(loader.LoadedName(), (dir / "lib" / "MIDAS.DLL").string());
    EXPECT_EQ(fs::canonical(loader.LoadedFile()), fs::canonical(dir / "lib" / "MIDAS.DLL"));
}

// The folders of the search: LD_LIBRARY_PATH first, then the configuration with its includes,
// then the built-in folders; empty and relative entries and repeats left out.
TEST(DbLibrarySearch, FoldersInTheLoadersOrderWithFullPathsOnly) {
    TempDir dir;
    fs::create_directories(dir / "conf.d");
    dbtest::WriteFile(dir / "ld.so.conf",
                      "# comment\n/conf/one\ninclude conf.d/*.conf\nrelative\n\n");
    dbtest::WriteFile(dir / "conf.d" / "a.conf", "/conf/two, /conf/three  # trailing\n/a/\n");
    dbtest::WriteFile(dir / "conf.d" / "b.conf", "include " + (dir / "ld.so.conf").string() + "\n");
    const auto folders =
        db::LibrarySearchFolders("/a::lib;./x;/b/;", (dir / "ld.so.conf").string());
    ASSERT_GE(folders.size(), 6u);
    EXPECT_EQ(std::vector<std::string>(folders.begin(), folders.begin() + 5),
              (std::vector<std::string>{"/a", "/b", "/conf/one", "/conf/two", "/conf/three"}));
    EXPECT_NE(std::find(folders.begin(), folders.end(), "/usr/lib"), folders.end());
    for (const auto& folder : folders) EXPECT_EQ(folder.front(), '/') << folder;
    EXPECT_EQ(std::set<std::string>(folders.begin(), folders.end()).size(), folders.size());
}

}  // namespace
