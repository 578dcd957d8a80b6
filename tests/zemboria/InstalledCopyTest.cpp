// An installed copy, whose program folder its users may not write: the settings file and the
// default database folder move to per-user folders and keep every other rule.
#include <grp.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include "EditorFixture.h"

namespace {

zemboria::ProgramFiles Installed(const QString& root) {
    zemboria::ProgramFiles files{root + QStringLiteral("program/zemboria")};
    files.inUserFolders = true;
    files.userSettingsFolder = root + QStringLiteral("config/zemboria/");
    files.userDataFolder = root + QStringLiteral("data/zemboria/");
    return files;
}

}  // namespace

TEST(ProgramFilesTest, SettingsAndDataBesideTheProgramUnlessInUserFolders) {
    zemboria::ProgramFiles files{QStringLiteral("/opt/z/zemboria.bin")};
    EXPECT_EQ(files.settingsFile(), QStringLiteral("/opt/z/zemboria.INI"));
    EXPECT_EQ(files.dataFolder(), QStringLiteral("/opt/z/"));
    files.inUserFolders = true;
    files.userSettingsFolder = QStringLiteral("/home/u/.config/zemboria/");
    files.userDataFolder = QStringLiteral("/home/u/.local/share/zemboria/");
    EXPECT_EQ(files.settingsFile(), QStringLiteral("/home/u/.config/zemboria/zemboria.INI"));
    EXPECT_EQ(files.dataFolder(), QStringLiteral("/home/u/.local/share/zemboria/"));
}

// Whether a program folder sends the settings to the user's folders, judged by an ordinary user:
// a root test run drops to the unprivileged account 65534 in a child process, as permission bits
// do not stop root. The cases "as root" keep root, for whom only the mark of an installed copy
// counts. Files "of the user" are given to whoever judges.
TEST(ProgramFilesTest, UserFoldersForAnInstalledCopyOrWhereNothingBesideTheProgramMayBeWritten) {
    struct Case {
        const char* name;
        bool folderWritable;
        bool settingsExist;
        bool settingsOfTheUser;
        bool inUserFolders;
        bool marked = false;  // holds the mark of an installed copy
        bool asRoot = false;  // judged by root, who may write every folder
    };
    const Case cases[] = {
        {"a locked folder without settings (an installed copy)", false, false, false, true},
        {"a locked folder with the user's settings", false, true, true, false},
        {"a locked folder with settings the user may not write", false, true, false, true},
        {"the user's folder", true, false, false, false},
        {"an installed copy that its user may write", true, true, true, true, true},
        {"an installed copy run by root", false, true, false, true, true, true},
        {"root's own folder", true, false, false, false, false, true},
    };
    const bool root = geteuid() == 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.asRoot && !root) continue;  // an ordinary account cannot become root
        QTemporaryDir dir;
        const QString folder = dir.path() + QStringLiteral("/program/");
        ASSERT_TRUE(QDir().mkpath(folder));
        const QString settings = folder + QStringLiteral("zemboria.INI");
        if (c.settingsExist) {
            QFile file(settings);
            ASSERT_TRUE(file.open(QIODevice::WriteOnly));
            if (root && c.settingsOfTheUser) {
                ASSERT_EQ(chown(QFile::encodeName(settings).constData(), 65534, 65534), 0);
            }
            if (!root && !c.settingsOfTheUser) file.setPermissions(QFile::ReadOwner);
        }
        if (c.marked) {
            QFile mark(folder + QLatin1String(zemboria::kInstalledMark));
            ASSERT_TRUE(mark.open(QIODevice::WriteOnly));
        }
        ASSERT_EQ(chmod(QFile::encodeName(dir.path()).constData(), 0755), 0);
        ASSERT_EQ(chmod(QFile::encodeName(folder).constData(), c.folderWritable ? 0777 : 0555), 0);
        const pid_t child = fork();
        if (child == 0) {
            if (root && !c.asRoot &&
                (setgroups(0, nullptr) != 0 || setgid(65534) != 0 || setuid(65534) != 0))
                _exit(99);
            const auto files = zemboria::ProgramFiles::For(folder + QStringLiteral("zemboria"));
            _exit(files.inUserFolders ? 1 : 0);
        }
        int status = -1;
        waitpid(child, &status, 0);
        chmod(QFile::encodeName(folder).constData(), 0755);
        ASSERT_TRUE(WIFEXITED(status));
        EXPECT_EQ(WEXITSTATUS(status), c.inUserFolders ? 1 : 0);
    }
}

TEST_F(EditorTest, AnInstalledCopyKeepsItsFilesInTheUsersFolders) {
    const zemboria::ProgramFiles files = Installed(folder());
    ASSERT_TRUE(QDir().mkpath(folder() + "program"));
    Start(files);
    EXPECT_EQ(form().DataPath, files.userDataFolder);
    EXPECT_EQ(form().DataFile, QStringLiteral("Zemboria.cds"));
    EXPECT_EQ(dialogs.messages().size(), 1u) << "the notice of a new collection";
    AddRecord("a", false);
    EXPECT_TRUE(form().close());

    EXPECT_TRUE(QFile::exists(files.userSettingsFolder + "zemboria.INI"));
    EXPECT_TRUE(QFile::exists(files.userDataFolder + "Zemboria.cds"));
    EXPECT_EQ(QDir(folder() + "program").entryList(QDir::Files), QStringList{});

    // The next start reads the same files: no notice, the entry is there.
    program_.reset();
    Start(files);
    EXPECT_EQ(dialogs.messages().size(), 1u);
    EXPECT_EQ(Keys(), QStringList{"a"});
}
