/*
 * Checks how settings are read from and written to INI files, by running ProfileFile on real files
 * in a temporary folder that goes away with each test. Tables of rows cover the rules for one
 * value read and one value written; a written file is compared byte for byte with the expected
 * text. The remaining tests cover what surrounds them: missing and odd files, failing disks,
 * links, permissions and a folder that may not be written. Failed writes must raise ProfileError
 * and leave the old content. The locked folder case may run its write in a child process, because
 * root is not held back by permissions.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "files/AtomicWriter.h"
#include "profile/ProfileFile.h"
#include "profile/ProfileText.h"

namespace fs = std::filesystem;
using profile::ProfileFile;

namespace {

// Gives a test a new folder of its own and removes it with its content at the end, also when an
// assertion leaves the test early.
class TempFolder {
  public:
    TempFolder() {
        // mkdtemp puts the final name over the X characters, so it needs a string it can change.
        std::string pattern = (fs::temp_directory_path() / "zb_profile_XXXXXX").string();
        path_ = mkdtemp(pattern.data());
    }
    ~TempFolder() {
        std::error_code error;
        // A test may end with the folder still locked, and its files could not be removed then, so
        // the owner's rights come back first. The error_code forms keep the destructor from
        // throwing.
        fs::permissions(path_, fs::perms::owner_all, fs::perm_options::add, error);
        fs::remove_all(path_, error);
    }
    const fs::path& path() const { return path_; }

  private:
    fs::path path_;
};

// Replaces the whole file. The stream is a temporary that closes at the end of the statement, so
// the content can be read by the next line.
void WriteFile(const fs::path& file, const std::string& content) {
    std::ofstream(file, std::ios::binary) << content;
}

// Binary mode keeps CR and zero bytes for exact comparison. A file that cannot be opened gives an
// empty string.
std::string ReadFile(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

// One line of an INI file with what both readers must make of it; a row whose text is no number
// expects the integer default, 100.
struct ReadCase {
    const char* name;
    std::string line;  // the value's line in section [Data]
    const char* text;  // ReadString with default "dflt"
    int integer;       // ReadInteger with default 100
};

// Names the row in test output.
void PrintTo(const ReadCase& c, std::ostream* os) {
    *os << c.name;
}

class ReadingRules : public testing::TestWithParam<ReadCase> {};

TEST_P(ReadingRules, GiveTheValue) {
    TempFolder folder;
    const fs::path file = folder.path() / "zemboria.INI";
    // The same key stands in the sections before and after, so a reader that ran over a section's
    // bounds would return "other" or "next" where the default is due.
    WriteFile(file, "[Form]\nKey=other\n[Data]\n" + GetParam().line + "\n[Next]\nKey=next\n");
    ProfileFile settings(file);
    EXPECT_EQ(settings.ReadString("Data", "Key", "dflt"), GetParam().text);
    EXPECT_EQ(settings.ReadInteger("Data", "Key", 100), GetParam().integer);
}

// Quotes come off only as a matching pair, and blanks inside them stay. Hex numbers fill 32 bits,
// so 0xFFFFFFFF is -1, while a ninth digit gives the default, as does a decimal value past the int
// range. The smallest integer is written as -2147483647 - 1 because 2147483648 does not fit an int
// literal.
INSTANTIATE_TEST_SUITE_P(
    Values, ReadingRules,
    testing::Values(
        ReadCase{"Plain", "Key=C:\\data", "C:\\data", 100},
        ReadCase{"BlanksTrimmed", " \t Key \t=  a b \t", "a b", 100},
        ReadCase{"NameCaseIgnored", "kEY=x", "x", 100},
        ReadCase{"DoubleQuotes", "Key=\" spaced \"", " spaced ", 100},
        ReadCase{"SingleQuotes", "Key='12'", "12", 12},
        ReadCase{"UnmatchedQuotes", "Key=\"abc'", "\"abc'", 100},
        ReadCase{"LoneQuote", "Key=\"", "\"", 100}, ReadCase{"EmptyValue", "Key=", "", 100},
        ReadCase{"BlankValue", "Key=   ", "", 100}, ReadCase{"Decimal", "Key=-250", "-250", -250},
        ReadCase{"PlusSign", "Key=+7", "+7", 7}, ReadCase{"Hex0x", "Key=0x20", "0x20", 32},
        ReadCase{"Hex0X", "Key=0X1f", "0X1f", 31}, ReadCase{"HexDollar", "Key=$FF", "$FF", 255},
        ReadCase{"HexAllBitsIsMinusOne", "Key=0xFFFFFFFF", "0xFFFFFFFF", -1},
        ReadCase{"HexTooLong", "Key=0x100000000", "0x100000000", 100},
        ReadCase{"ZeroXAlone", "Key=0x", "0x", 100}, ReadCase{"DollarAlone", "Key=$", "$", 100},
        ReadCase{"ZeroAlone", "Key=0", "0", 0}, ReadCase{"Text", "Key=abc", "abc", 100},
        ReadCase{"TrailingGarbage", "Key=12abc", "12abc", 100},
        ReadCase{"InnerBlank", "Key=1 2", "1 2", 100},
        ReadCase{"Overflow", "Key=2147483648", "2147483648", 100},
        ReadCase{"Smallest", "Key=-2147483648", "-2147483648", -2147483647 - 1},
        ReadCase{"ValueWithEquals", "Key=a=b", "a=b", 100},
        ReadCase{"CommentIsNoKey", ";Key=x", "dflt", 100},
        ReadCase{"KeyElsewhereOnly", "Other=1", "dflt", 100},
        ReadCase{"CrLfLine", "Key=crlf\r", "crlf", 100}),
    [](const testing::TestParamInfo<ReadCase>& info) { return info.param.name; });

// The limit counts characters, not bytes: 2047 letters of two bytes are 4094 bytes. "Short" has
// exactly that length and must come back whole, which catches a limit that is one too low.
TEST(ProfileFile, TextValuesAreCutTo2047Characters) {
    TempFolder folder;
    const fs::path file = folder.path() / "s.INI";
    std::string longValue;
    for (int i = 0; i < 2100; ++i) longValue += "č";  // two bytes each
    WriteFile(file,
              "[Data]\nPath=" + longValue + "\nShort=" + longValue.substr(0, 2047 * 2) + "\n");
    ProfileFile settings(file);
    EXPECT_EQ(settings.ReadString("Data", "Path", ""), longValue.substr(0, 2047 * 2));
    EXPECT_EQ(settings.ReadString("Data", "Short", ""), longValue.substr(0, 2047 * 2));
}

TEST(ProfileFile, MissingFileSectionOrKeyGivesTheDefault) {
    TempFolder folder;
    ProfileFile missing(folder.path() / "none.INI");
    EXPECT_EQ(missing.ReadString("Data", "File", "Zemboria.cds"), "Zemboria.cds");
    EXPECT_EQ(missing.ReadInteger("Form", "Top", 100), 100);

    const fs::path file = folder.path() / "s.INI";
    WriteFile(file, "[Data]\nFile=x.cds\n");
    ProfileFile settings(file);
    // The key exists, but in [Data], and a key must not be found through another section.
    EXPECT_EQ(settings.ReadString("Form", "File", "d"), "d");
    EXPECT_EQ(settings.ReadString("Data", "Path", "d"), "d");
    // Section and key names match in any letter case.
    EXPECT_EQ(settings.ReadString("data", "FILE", "d"), "x.cds");
}

// A settings file that is a named pipe, a device or larger than any settings file reads as
// missing, at once (an alarm turns a wait into a failure), and is never replaced by a write.
TEST(ProfileFile, APipeADeviceOrAHugeFileReadsAsMissingAndIsNotWritten) {
    TempFolder folder;
    const fs::path pipe = folder.path() / "pipe.INI";
    // Opening a pipe to read waits for a writer, and none ever comes here, so a plain open would
    // hang.
    ASSERT_EQ(mkfifo(pipe.c_str(), 0644), 0);
    const fs::path zero = folder.path() / "zero.INI";
    fs::create_symlink("/dev/zero", zero);
    const fs::path huge = folder.path() / "huge.INI";
    // The key stands at the very front, so the default of 100 below shows that the file is refused
    // as a whole and not read up to some limit.
    WriteFile(huge, "[Form]\nTop=5\n" + std::string(size_t{1} << 20, ';'));
    for (const fs::path& file : {pipe, zero, huge}) {
        SCOPED_TRACE(file.string());
        // SIGALRM ends the test program after 20 seconds if a read or write waits for ever. The
        // alarm is set anew for each file.
        alarm(20);
        ProfileFile settings(file);
        EXPECT_EQ(settings.ReadInteger("Form", "Top", 100), 100);
        EXPECT_EQ(settings.ReadString("Data", "File", "Zemboria.cds"), "Zemboria.cds");
        try {
            settings.WriteInteger("Form", "Top", 7);
            // ADD_FAILURE lets the loop go on to alarm(0), whereas FAIL would return from the test
            // with the alarm still running.
            ADD_FAILURE() << "written";
        } catch (const profile::ProfileError& e) {
            EXPECT_EQ(std::string(e.what()), "Unable to write to " + file.string());
        }
        alarm(0);
    }
    // Writing by a rename would have put a regular file in place of the pipe or the link.
    EXPECT_TRUE(fs::is_fifo(pipe));
    EXPECT_TRUE(fs::is_symlink(zero));
    // The two lines at the front take 7 + 6 = 13 bytes.
    EXPECT_EQ(fs::file_size(huge), 13 + (size_t{1} << 20));
}

TEST(ProfileFile, FirstWritesCreateTheFileInWritingOrder) {
    TempFolder folder;
    const fs::path file = folder.path() / "zemboria.INI";
    ProfileFile settings(file);
    settings.WriteInteger("Form", "Top", -5);
    settings.WriteInteger("Form", "Left", 100);
    settings.WriteString("Data", "Path", "/home/jana/Dokumenty/");
    settings.WriteString("Data", "File", "Zemboria.cds");
    // Sections and keys stand in the order of their first write, and each new key goes below the
    // ones its section already has.
    EXPECT_EQ(ReadFile(file),
              "[Form]\nTop=-5\nLeft=100\n[Data]\nPath=/home/jana/Dokumenty/\nFile=Zemboria.cds\n");
    EXPECT_EQ(settings.ReadInteger("Form", "Top", 100), -5);
    EXPECT_EQ(fs::status(file).permissions() & fs::perms::owner_write, fs::perms::owner_write);
}

// A file before and after one WriteString, both given as complete content, so an unwanted change
// anywhere in the file fails the row.
struct WriteCase {
    const char* name;
    std::string before;
    const char* section;
    const char* key;
    const char* value;
    std::string after;
};

// Names the row in test output.
void PrintTo(const WriteCase& c, std::ostream* os) {
    *os << c.name;
}

class WritingRules : public testing::TestWithParam<WriteCase> {};

TEST_P(WritingRules, ChangeOnlyWhatTheyMust) {
    TempFolder folder;
    const fs::path file = folder.path() / "s.INI";
    WriteFile(file, GetParam().before);
    ProfileFile(file).WriteString(GetParam().section, GetParam().key, GetParam().value);
    EXPECT_EQ(ReadFile(file), GetParam().after);
}

// A replaced line keeps the file's own spelling of the key but loses its blanks and the remark
// behind the value: "  top = 7 ; old" becomes "top=9". New keys go above the blank lines that
// close a section, and new lines take the file's own line ends. A last line without an end stays
// so when a key is added to its section. The row with strange bytes gives its lengths, 16 and 23,
// because a zero byte would end the literal early.
INSTANTIATE_TEST_SUITE_P(
    Cases, WritingRules,
    testing::Values(
        WriteCase{"ReplaceKeepsOtherLines",
                  "; mine\n[Form]\n  top = 7 ; old\nLeft=1\n\n[Other]\nx = 'y'\r\n", "FORM", "Top",
                  "9", "; mine\n[Form]\ntop=9\nLeft=1\n\n[Other]\nx = 'y'\r\n"},
        WriteCase{"AddKeyAtEndOfSection", "[Form]\nTop=1\n\n[Data]\nFile=a\n", "Form", "Left", "2",
                  "[Form]\nTop=1\nLeft=2\n\n[Data]\nFile=a\n"},
        WriteCase{"AddKeyToLastSectionWithoutLineEnd", "[Form]\nTop=1", "Form", "Left", "2",
                  "[Form]\nTop=1\nLeft=2"},
        WriteCase{"LoneCrDoesNotEndALine", "[Form]\r", "Form", "Top", "1", "[Form]\r\nTop=1"},
        WriteCase{"CrAtTheEndOfACrLfFile", "[Form]\r\nTop=1\r", "Data", "File", "x",
                  "[Form]\r\nTop=1\r\n[Data]\r\nFile=x\r\n"},
        WriteCase{"AddSectionAtEnd", "[Form]\nTop=1", "Data", "File", "x.cds",
                  "[Form]\nTop=1\n[Data]\nFile=x.cds\n"},
        WriteCase{"CrLfFileGetsCrLfLines", "[Form]\r\nTop=1\r\n", "Data", "File", "x",
                  "[Form]\r\nTop=1\r\n[Data]\r\nFile=x\r\n"},
        WriteCase{"EmptySection", "[Data]\n[Form]\nTop=1\n", "Data", "Path", "/p/",
                  "[Data]\nPath=/p/\n[Form]\nTop=1\n"},
        WriteCase{"EmptyValue", "[Data]\nFile=x\n", "Data", "File", "", "[Data]\nFile=\n"},
        WriteCase{"StrangeBytesKept", std::string("\xff\x00\x01[Data\n[Data]\n", 16), "Data",
                  "File", "f", std::string("\xff\x00\x01[Data\n[Data]\nFile=f\n", 23)}),
    [](const testing::TestParamInfo<WriteCase>& info) { return info.param.name; });

TEST(ProfileFile, ReadOnlyFileIsNotWrittenAndNamesTheFile) {
    TempFolder folder;
    const fs::path file = folder.path() / "zemboria.INI";
    WriteFile(file, "[Form]\nTop=1\n");
    // The folder stays writable, so putting a new file in place by rename would still work; the
    // write has to respect the file's own permissions.
    fs::permissions(file, fs::perms::owner_read | fs::perms::group_read);
    ProfileFile settings(file);
    try {
        settings.WriteInteger("Form", "Top", 5);
        FAIL() << "no error";
    } catch (const profile::ProfileError& error) {
        EXPECT_EQ(std::string(error.what()), "Unable to write to " + file.string());
    }
    EXPECT_EQ(ReadFile(file), "[Form]\nTop=1\n");
    // One entry means the settings file alone.
    EXPECT_EQ(std::distance(fs::directory_iterator(folder.path()), fs::directory_iterator()), 1)
        << "a temporary file was left behind";
}

// A failing disk at each step of a write: the old file stays byte for byte, nothing is left
// beside it, and the error is the settings file's own.
TEST(ProfileFile, AFailingDiskLeavesTheOldFileAndNothingElse) {
    TempFolder folder;
    const fs::path file = folder.path() / "zemboria.INI";
    const std::string old = "[Form]\nTop=1\n";
    // The plans stop the write at different steps and with different error codes, yet the message
    // expected below is the same for all four.
    const files::FailurePlan plans[] = {{0, false, false, ENOSPC},
                                        {5, false, false, EDQUOT},
                                        {std::nullopt, true, false, EIO},
                                        {std::nullopt, false, true, EIO}};
    for (const files::FailurePlan& plan : plans) {
        // Puts the old content back for each plan, so that one round cannot hide damage done in
        // the one before.
        WriteFile(file, old);
        ProfileFile settings(file, &plan);
        try {
            settings.WriteString("Data", "Path", "/somewhere/");
            ADD_FAILURE() << "no error";
        } catch (const profile::ProfileError& error) {
            EXPECT_EQ(std::string(error.what()), "Unable to write to " + file.string());
        }
        EXPECT_EQ(ReadFile(file), old);
        EXPECT_EQ(std::distance(fs::directory_iterator(folder.path()), fs::directory_iterator()),
                  1);
    }
}

TEST(ProfileFile, UnwritablePlacesAndLinesFail) {
    TempFolder folder;
    const fs::path file = folder.path() / "s.INI";
    // Neither a file in a folder that does not exist nor, below, a path that is itself a folder
    // can be written.
    EXPECT_THROW(ProfileFile(folder.path() / "no" / "s.INI").WriteString("Data", "File", "x"),
                 profile::ProfileError);
    EXPECT_THROW(ProfileFile(folder.path()).WriteString("Data", "File", "x"),
                 profile::ProfileError);
    ProfileFile settings(file);
    // A line end in a value would start a line of its own, "]" would close the section's name
    // early and "=" would move the split between key and value. Such text could not be read back
    // as written, so it is refused, as is an empty key.
    EXPECT_THROW(settings.WriteString("Data", "File", "a\nb"), profile::ProfileError);
    EXPECT_THROW(settings.WriteString("Da]ta", "File", "x"), profile::ProfileError);
    EXPECT_THROW(settings.WriteString("Data", "Fi=le", "x"), profile::ProfileError);
    EXPECT_THROW(settings.WriteString("Data", "", "x"), profile::ProfileError);
    // The refusal has to come before anything is created.
    EXPECT_FALSE(fs::exists(file));
}

TEST(ProfileFile, WritesThroughALinkAndKeepsPermissions) {
    TempFolder folder;
    const fs::path real = folder.path() / "real.INI";
    const fs::path link = folder.path() / "link.INI";
    WriteFile(real, "[Form]\nTop=1\n");
    // Others may read but the group may not, a set that a newly created file would hardly get by
    // default, so lost permissions show.
    fs::permissions(real, fs::perms::owner_read | fs::perms::owner_write | fs::perms::others_read);
    fs::create_symlink(real, link);
    ProfileFile(link).WriteInteger("Form", "Top", 2);
    EXPECT_TRUE(fs::is_symlink(link));
    EXPECT_EQ(ReadFile(real), "[Form]\nTop=2\n");
    EXPECT_EQ(fs::status(real).permissions(),
              fs::perms::owner_read | fs::perms::owner_write | fs::perms::others_read);
}

// Runs `write` as a user who may write the file but not its folder: the caller itself when it is
// an ordinary user, otherwise a child process that has given up root for "nobody".
// The writer keeps its note of a rewrite in place in a folder of its own, here a private one.
class PrivateNoteFolder {
  public:
    // mkdtemp makes the folder for the calling user alone, so it is handed to `owner`, the user
    // the write will run as. The variable must be set before the fork, as the child gets its
    // environment from there.
    explicit PrivateNoteFolder(uid_t owner) {
        char pattern[] = "/tmp/zb-notes-XXXXXX";
        path_ = mkdtemp(pattern);
        if (chown(path_.c_str(), owner, owner) != 0) path_.clear();
        setenv("XDG_STATE_HOME", path_.c_str(), 1);
    }
    ~PrivateNoteFolder() {
        // Later tests must not be pointed at the folder that is removed next.
        unsetenv("XDG_STATE_HOME");
        fs::remove_all(path_);
    }

  private:
    fs::path path_;
};

// `write` is called without arguments, in this process or in the child. A failed ASSERT leaves
// only this function, so the caller's own checks still run.
template <typename Write>
void WriteWithLockedFolder(const fs::path& folder, const fs::path& file, Write write) {
    // 65534 is the user the child turns into below. The object lives in this process until the
    // child has finished, and so does the folder.
    const PrivateNoteFolder notes(geteuid() == 0 ? 65534 : geteuid());
    if (geteuid() != 0) {
        // Read and execute let files in the folder be reached, but without write none can be
        // created, renamed or removed there.
        fs::permissions(folder, fs::perms::owner_read | fs::perms::owner_exec);
        write();
        fs::permissions(folder, fs::perms::owner_all);
        return;
    }
    const uid_t nobody = 65534;
    // A folder from mkdtemp is closed to other users, so "nobody" could not even reach the file.
    // Others get read and execute, but no write.
    fs::permissions(folder, fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                                fs::perms::others_read | fs::perms::others_exec);
    // The file goes to "nobody" while the folder stays with root: the file may be written, its
    // folder may not.
    ASSERT_EQ(chown(file.c_str(), nobody, nobody), 0);
    const pid_t child = fork();
    ASSERT_NE(child, -1);
    if (child == 0) {
        // The group has to change first, since after setuid the process no longer has the right to
        // do it.
        if (setgid(nobody) != 0 || setuid(nobody) != 0) _exit(3);
        try {
            write();
        } catch (...) {
            // _exit skips destructors and exit handlers, so the child neither removes the folders
            // its parent still uses nor runs on into further tests. Code 2 stands for a write that
            // threw, 3 for a failed change of user.
            _exit(2);
        }
        _exit(0);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    // A child ended by a signal has no exit code to look at.
    ASSERT_TRUE(WIFEXITED(status));
    ASSERT_EQ(WEXITSTATUS(status), 0) << "the write failed";
}

TEST(ProfileFile, FileInAFolderThatMayNotBeWrittenIsWrittenInPlace) {
    TempFolder folder;
    const fs::path file = folder.path() / "zemboria.INI";
    WriteFile(file, "[Form]\nTop=1\nLeft=2\n");
    WriteWithLockedFolder(folder.path(), file,
                          [&] { ProfileFile(file).WriteString("Form", "Top", "-300"); });
    EXPECT_EQ(ReadFile(file), "[Form]\nTop=-300\nLeft=2\n");
    // The count of one shows that nothing was left beside the settings file; the writer's note
    // belongs in the private folder.
    EXPECT_EQ(std::distance(fs::directory_iterator(folder.path()), fs::directory_iterator()), 1);
}

TEST(ProfileFile, RelativeNameIsMadeFull) {
    ProfileFile settings("zemboria.INI");
    EXPECT_TRUE(settings.fileName().is_absolute());
    EXPECT_EQ(settings.fileName().filename(), "zemboria.INI");
}

}  // namespace
