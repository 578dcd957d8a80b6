// An installed copy, whose program folder its users may not write: the settings file and the
// default database folder move to per-user folders and keep every other rule.
#include <QDir>
#include <QFile>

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
