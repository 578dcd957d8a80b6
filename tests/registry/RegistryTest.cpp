/*
 * Checks a registry kept as a folder tree, where each key is a folder and its default value a file
 * named "%value" inside. Most tests go through the Registry object and then look at the tree
 * directly, so they fix both the behaviour and the layout on disk. Reading and writing fail
 * differently: a key that can't be opened reads as empty text, while creating or writing raises an
 * error that names the key or the value. Later tests repeat this with a tree that can't be written
 * and with simulated disk failures.
 */
#include <grp.h>
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <functional>
#include <optional>
#include <string>

#include "TempTree.h"
#include "files/AtomicWriter.h"
#include "registry/Registry.h"
#include "registry/ValueFile.h"

using namespace std::string_literals;
using registry::Registry;
using registry::RegistryError;
using registry::ValueType;

namespace {

// Keys are given relative to HKEY_CLASSES_ROOT; the path below is the folder this same key must
// end up in.
constexpr const char* kKey1 = "CLSID\\{9E8D2FA1-591C-11D0-BF52-0020AF32BD64}\\InProcServer32";
const fs::path kKey1Folder = fs::path("HKEY_CLASSES_ROOT") / "CLSID" /
                             "{9E8D2FA1-591C-11D0-BF52-0020AF32BD64}" / "InProcServer32";

// The error text of `action`, or nullopt when it raised nothing.
std::optional<std::string> ErrorOf(const std::function<void()>& action) {
    // Only RegistryError is turned into text. Any other exception passes through and fails the
    // test.
    try {
        action();
    } catch (const RegistryError& e) {
        return e.what();
    }
    return std::nullopt;
}

class RegistryTest : public ::testing::Test {
  protected:
    // The order of these members matters: root is built from tree, and reg from root. The root
    // folder is not created here, so a test begins without a registry tree.
    TempTree tree;
    fs::path root = tree.path() / "registry";
    Registry reg{root};

    fs::path ValueFile(const fs::path& keyFolder) const { return root / keyFolder / "%value"; }
};

// Types 1 and 2 read as text up to the first zero byte, or to the end when there is none. Other
// types are refused as an invalid data type, and a file that can't be parsed gives the other
// error. A missing value file is no error and reads as empty text.
TEST_F(RegistryTest, ReadDefaultValueCases) {
    const struct {
        const char* name;
        // The s suffix on literals keeps their zero bytes; a plain literal would end at the first
        // one.
        std::optional<std::string> valueFile;  // nullopt: the key exists without a default value
        std::string text;
        // In "length past the end", the magic, type and length take 12 bytes; the length says 9
        // but only 3 bytes of data follow, so the file is rejected.
        std::optional<std::string> error;
    } cases[] = {
        {"no default value", std::nullopt, "", std::nullopt},
        {"string with its zero", registry::SerializeValueFile(1, "/opt/z/MIDAS.DLL\0"s),
         "/opt/z/MIDAS.DLL", std::nullopt},
        {"string without a zero", registry::SerializeValueFile(1, "abc"), "abc", std::nullopt},
        {"text ends at the first zero", registry::SerializeValueFile(1, "abc\0def\0"s), "abc",
         std::nullopt},
        {"empty string data", registry::SerializeValueFile(1, ""), "", std::nullopt},
        {"expandable string", registry::SerializeValueFile(2, "%HOME%/x\0"s), "%HOME%/x",
         std::nullopt},
        {"double word", registry::SerializeValueFile(4, "\x01\0\0\0"s), "",
         "Invalid data type for ''"},
        {"binary", registry::SerializeValueFile(3, "abc"), "", "Invalid data type for ''"},
        {"no type", registry::SerializeValueFile(0, ""), "", "Invalid data type for ''"},
        {"multi-string", registry::SerializeValueFile(7, "a\0b\0\0"s), "",
         "Invalid data type for ''"},
        {"empty file", ""s, "", "Failed to get data for ''"},
        {"truncated header", "ZBRV\x01"s, "", "Failed to get data for ''"},
        {"wrong magic", "ABCD\x01\0\0\0\0\0\0\0"s, "", "Failed to get data for ''"},
        {"length past the end", "ZBRV\x01\0\0\0\x09\0\0\0abc"s, "", "Failed to get data for ''"},
        {"random bytes", "\xff\xfe\x00\x13garbage"s, "", "Failed to get data for ''"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Clears the previous row's value, so that a row without a value file really tests a key
        // that has none.
        fs::remove_all(root);
        reg.CreateKey(kKey1);
        if (c.valueFile) WriteFile(ValueFile(kKey1Folder), *c.valueFile);
        // A start value that no row expects shows that a successful read really returned its text,
        // even when that text is empty.
        std::string text = "unset";
        EXPECT_EQ(ErrorOf([&] { text = reg.ReadDefaultValue(kKey1); }), c.error);
        if (!c.error) {
            EXPECT_EQ(text, c.text);
        }
    }
}

TEST_F(RegistryTest, MissingOrMalformedKeysReadAsEmptyText) {
    EXPECT_EQ(reg.ReadDefaultValue(kKey1), "");  // no tree at all
    // Gives the tree real content, so "CLSID\\{OTHER}" is an existing key without a value. The
    // paths with empty parts then fail because of their form, not because the tree is missing.
    reg.WriteDefaultValue("CLSID\\{OTHER}\\InProcServer32", "x");
    for (const char* path : {kKey1, "CLSID\\{OTHER}", "", "\\CLSID", "CLSID\\", "CLSID\\\\{OTHER}"})
        EXPECT_EQ(reg.ReadDefaultValue(path), "") << path;
}

TEST_F(RegistryTest, ValueFileThatIsNotAFileCannotBeFetched) {
    reg.CreateKey(kKey1);
    // Something is there under the value's name but can't be read as a file. That must not be
    // taken for a missing value, which would give empty text.
    fs::create_directory(ValueFile(kKey1Folder));
    EXPECT_EQ(ErrorOf([&] { reg.ReadDefaultValue(kKey1); }), "Failed to get data for ''");
}

TEST_F(RegistryTest, WriteStoresPlainStringWithOneZero) {
    reg.WriteDefaultValue(kKey1, "/opt/zemboria/MIDAS.DLL");
    EXPECT_EQ(ReadFile(ValueFile(kKey1Folder)),
              registry::SerializeValueFile(1, "/opt/zemboria/MIDAS.DLL\0"s));
    EXPECT_EQ(reg.ReadDefaultValue(kKey1), "/opt/zemboria/MIDAS.DLL");

    reg.WriteDefaultValue(kKey1, "");  // an overwrite replaces the whole value
    // Even an empty text is stored with its closing zero, so the data is one byte long and nothing
    // of the longer old value remains.
    EXPECT_EQ(ReadFile(ValueFile(kKey1Folder)), registry::SerializeValueFile(1, "\0"s));
    EXPECT_EQ(fs::directory_iterator(root / kKey1Folder)->path().filename(), "%value")
        << "no temporary file is left behind";
}

TEST_F(RegistryTest, CreateKeyMakesMissingParentsAndChangesNothingThere) {
    reg.WriteDefaultValue("TypeLib\\{83F57D68}", "parent value");
    reg.CreateKey("TypeLib\\{83F57D68}\\1.0\\0\\win32");
    EXPECT_TRUE(fs::is_directory(root / "HKEY_CLASSES_ROOT/TypeLib/{83F57D68}/1.0/0/win32"));
    EXPECT_EQ(reg.ReadDefaultValue("TypeLib\\{83F57D68}"), "parent value");
    // Creating a key that already exists succeeds and must leave its value alone.
    reg.CreateKey("TypeLib\\{83F57D68}");
    EXPECT_EQ(reg.ReadDefaultValue("TypeLib\\{83F57D68}"), "parent value");
}

TEST_F(RegistryTest, KeyNamesIgnoreLetterCaseAndKeepTheFirstSpelling) {
    reg.WriteDefaultValue("CLSID\\{9e8d2fa1-abc}\\InProcServer32", "first");
    // Differs from the first write only in letter case, so it must reach the same folder. A second
    // folder would show up in the list of names below.
    reg.WriteDefaultValue("clsid\\{9E8D2FA1-ABC}\\INPROCSERVER32", "second");
    EXPECT_EQ(reg.ReadDefaultValue("Clsid\\{9E8d2fA1-aBc}\\inprocserver32"), "second");
    std::vector<std::string> names;
    for (const auto& entry : fs::recursive_directory_iterator(root / "HKEY_CLASSES_ROOT"))
        names.push_back(fs::relative(entry.path(), root).string());
    // Directory iteration has no fixed order, so the names are sorted before the comparison.
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{
                         "HKEY_CLASSES_ROOT/CLSID",
                         "HKEY_CLASSES_ROOT/CLSID/{9e8d2fa1-abc}",
                         "HKEY_CLASSES_ROOT/CLSID/{9e8d2fa1-abc}/InProcServer32",
                         "HKEY_CLASSES_ROOT/CLSID/{9e8d2fa1-abc}/InProcServer32/%value",
                     }));
}

// A character that can't stand in a folder name becomes a percent sign and its two hex digits: "/"
// is 0x2F, so "x/y" becomes "x%2Fy". The percent sign itself is escaped too, so two different keys
// can't share a folder. Dots are escaped when the whole name is "." or "..", which would otherwise
// lead to the key itself or its parent.
TEST_F(RegistryTest, KeyNamesThatAreNotFolderNamesStayInsideTheirParent) {
    const struct {
        const char* key;
        const char* folder;
    } cases[] = {{"A\\x/y", "A/x%2Fy"},
                 {"A\\..", "A/%2E%2E"},
                 {"A\\.", "A/%2E"},
                 {"A\\50%", "A/50%25"},
                 {"A\\%value", "A/%25value"}};
    for (const auto& c : cases) {
        reg.WriteDefaultValue(c.key, c.key);
        EXPECT_EQ(reg.ReadDefaultValue(c.key), c.key);
        EXPECT_TRUE(fs::is_regular_file(root / "HKEY_CLASSES_ROOT" / c.folder / "%value")) << c.key;
    }
    // The key "%value" below A must not be mistaken for A's own value file.
    EXPECT_EQ(reg.ReadDefaultValue("A"), "");
}

TEST_F(RegistryTest, CreateFailuresNameTheKeyAskedFor) {
    const std::string key3 = "CLSID\\{9E8D2FA5-591C-11D0-BF52-0020AF32BD64}\\InProcServer32";
    // A plain file stands where the parent key's folder would have to be, so the key below it
    // can't be made.
    WriteFile(root / "HKEY_CLASSES_ROOT/CLSID/{9E8D2FA5-591C-11D0-BF52-0020AF32BD64}", "blocker");
    EXPECT_EQ(ErrorOf([&] { reg.CreateKey(key3); }), "Failed to create key " + key3);
    // Writing a value creates its key first, so the error is about the key and not about the data.
    EXPECT_EQ(ErrorOf([&] { reg.WriteDefaultValue(key3, "x"); }), "Failed to create key " + key3);
    EXPECT_EQ(ErrorOf([&] { reg.CreateKey("A\\\\B"); }), "Failed to create key A\\\\B");
    EXPECT_EQ(ErrorOf([&] { reg.CreateKey(""); }), "Failed to create key ");

    WriteFile(tree.path() / "plainfile", "");
    // With a plain file as the root nothing can be created, yet reading still gives empty text and
    // no error.
    const Registry onFile(tree.path() / "plainfile");
    EXPECT_EQ(ErrorOf([&] { onFile.CreateKey(kKey1); }), "Failed to create key "s + kKey1);
    EXPECT_EQ(onFile.ReadDefaultValue(kKey1), "");
}

// The key itself can be opened, so this failure comes from storing the value and has a different
// message from a failed key.
TEST_F(RegistryTest, FailedStoreKeepsTheOldStateAndLeavesNoTemporaryFile) {
    reg.CreateKey(kKey1);
    fs::create_directories(ValueFile(kKey1Folder) / "inside");  // rename cannot replace it
    EXPECT_EQ(ErrorOf([&] { reg.WriteDefaultValue(kKey1, "x"); }), "Failed to set data for ''");
    std::vector<fs::path> entries(fs::directory_iterator(root / kKey1Folder), {});
    // Has to stop the test when it fails, because the next line uses the first entry.
    ASSERT_EQ(entries.size(), 1u);
    EXPECT_TRUE(fs::is_directory(entries[0]));
}

// A value file replaced by a new one would get default permissions unless the old ones were
// carried over.
TEST_F(RegistryTest, RewriteKeepsTheValueFilePermissions) {
    reg.WriteDefaultValue(kKey1, "a");
    fs::permissions(ValueFile(kKey1Folder),
                    fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
    reg.WriteDefaultValue(kKey1, "b");
    EXPECT_EQ(fs::status(ValueFile(kKey1Folder)).permissions() & fs::perms::all,
              fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
}

// Runs `check` in a child process that may read the tree but not write it: the tree loses its
// write permission, and a root test run (which permission bits do not stop) also drops to the
// unprivileged account 65534 first. Returns the child's exit status.
int RunAsReader(const fs::path& tree, const std::function<int()>& check) {
    // Done before the fork, while this process still has the right to change the tree.
    TempTree::SetWritable(tree, false);
    const pid_t child = fork();
    if (child == 0) {
        // Groups go before the user id, because without root they can no longer be changed. Status
        // 99 keeps a failed drop apart from the count of failed checks.
        if (geteuid() == 0 &&
            (setgroups(0, nullptr) != 0 || setgid(65534) != 0 || setuid(65534) != 0))
            _exit(99);
        // Ends the child here, so it neither returns into the test runner nor runs the destructors
        // that would delete the tree its parent still uses.
        _exit(check());
    }
    int status = 0;
    waitpid(child, &status, 0);
    // Restored once the child has ended, so that the test can go on using the tree and it can be
    // removed.
    TempTree::SetWritable(tree, true);
    // 100 stands for a child that didn't exit normally, for instance one ended by a signal.
    return WIFEXITED(status) ? WEXITSTATUS(status) : 100;
}

TEST_F(RegistryTest, ReadOnlyTreeReadsEmptyAndRefusesEveryWrite) {
    reg.WriteDefaultValue(kKey1, "/registered/MIDAS.DLL");
    const std::string before = ReadFile(ValueFile(kKey1Folder));
    const int status = RunAsReader(tree.path(), [&] {
        int failures = 0;
        // A test failure recorded in the child would be lost to the parent. Each one is therefore
        // printed and counted, and the count comes back as the exit status.
        auto expect = [&](bool ok, const char* what) {
            if (!ok) fprintf(stderr, "read-only tree: %s\n", what), ++failures;
        };
        // A read without an access argument is refused here although the value could be read;
        // asking for read access alone succeeds on the same key.
        expect(reg.ReadDefaultValue(kKey1).empty(), "a refused key reads as empty text");
        expect(reg.ReadDefaultValue(kKey1, registry::Access::Read) == "/registered/MIDAS.DLL",
               "a key opened for reading alone reads its value");
        expect(ErrorOf([&] { reg.CreateKey(kKey1); }) == "Failed to create key "s + kKey1,
               "opening an existing key for full access fails");
        expect(
            ErrorOf([&] { reg.WriteDefaultValue(kKey1, "x"); }) == "Failed to create key "s + kKey1,
            "setting a value fails at the key");
        expect(
            ErrorOf([&] { reg.CreateKey("CLSID\\{NEW}"); }) == "Failed to create key CLSID\\{NEW}",
            "a new key cannot be made");
        return failures;
    });
    EXPECT_EQ(status, 0);
    EXPECT_EQ(ReadFile(ValueFile(kKey1Folder)), before);
    EXPECT_FALSE(fs::exists(root / "HKEY_CLASSES_ROOT/CLSID/{NEW}"));
}

TEST(RegistryDefaultRoot, FollowsTheDataHomeRules) {
    const char* savedData = std::getenv("XDG_DATA_HOME");
    const char* savedHome = std::getenv("HOME");
    // Copied because later setenv calls may invalidate what getenv returned. The old pointers are
    // used afterwards only to tell an unset variable from an empty one.
    const std::string data = savedData ? savedData : "", home = savedHome ? savedHome : "";
    setenv("HOME", "/home/tester", 1);
    const struct {
        const char* dataHome;
        const char* root;
    } cases[] = {{"/data", "/data/registry"},
                 {"", "/home/tester/.local/share/registry"},
                 {"relative/dir", "/home/tester/.local/share/registry"},
                 {nullptr, "/home/tester/.local/share/registry"}};
    // An empty or relative XDG_DATA_HOME counts as unset, so these rows all fall back to the
    // folder under HOME.
    for (const auto& c : cases) {
        if (c.dataHome)
            setenv("XDG_DATA_HOME", c.dataHome, 1);
        else
            unsetenv("XDG_DATA_HOME");
        EXPECT_EQ(Registry::DefaultRoot(), fs::path(c.root)) << (c.dataHome ? c.dataHome : "unset");
    }
    savedData ? setenv("XDG_DATA_HOME", data.c_str(), 1) : unsetenv("XDG_DATA_HOME");
    savedHome ? setenv("HOME", home.c_str(), 1) : unsetenv("HOME");
}

}  // namespace

// A failing disk under a value write: the old value stays and nothing is left beside it.
TEST_F(RegistryTest, AFailingDiskKeepsTheOldValueAndLeavesNothing) {
    // Written without a failure plan, so the key already exists and each failure below happens
    // while storing the value.
    reg.WriteDefaultValue(kKey1, "/old/MIDAS.DLL");
    const fs::path keyFolder = fs::path(ValueFile(kKey1Folder)).parent_path();
    const files::FailurePlan plans[] = {{0, false, false, ENOSPC},
                                        {3, false, false, EIO},
                                        {std::nullopt, true, false, EIO},
                                        {std::nullopt, false, true, EDQUOT}};
    for (const files::FailurePlan& plan : plans) {
        // Uses the same root as reg, which has no plan and can therefore read back what is really
        // on disk.
        Registry failing{root, &plan};
        EXPECT_EQ(ErrorOf([&] { failing.WriteDefaultValue(kKey1, "/new/MIDAS.DLL"); }),
                  "Failed to set data for ''");
        EXPECT_EQ(reg.ReadDefaultValue(kKey1), "/old/MIDAS.DLL");
        // The one entry is the old value file.
        EXPECT_EQ(std::distance(fs::directory_iterator(keyFolder), fs::directory_iterator()), 1);
    }
}
