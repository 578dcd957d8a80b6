// What the editor keeps before a save replaces its collection file: the lock that tells other
// programs it holds the file, the message to a second editor, the dated backups and the version
// another writer stored meanwhile.
#include <QFile>

#include "EditorFixture.h"
#include "files/FileLock.h"

namespace {

forms::MessageRequest SecondEditor(const QString& file) {
    return {QStringLiteral("Databáze %1 je otevřená i v jiném okně editoru. Obě verze se "
                           "zachovají: co jedno okno uloží, to druhé před svým uložením "
                           "uschová jako zálohu.")
                .arg(file),
            QStringLiteral("Upozornenie"), forms::Buttons::Ok};
}

forms::MessageRequest OtherVersionKept(const QString& file, const QString& backup) {
    return {QStringLiteral("Databázi %1 mezitím změnil jiný program nebo jiné okno editoru. "
                           "Uložila se tato verze; ta druhá je uschována v záloze:\n%2")
                .arg(file, backup),
            QStringLiteral("Upozornenie"), forms::Buttons::Ok};
}

}  // namespace

class KeepTest : public EditorTest {
  protected:
    QString file() const { return folder() + QStringLiteral("Zemboria.cds"); }

    std::vector<backups::Backup> Backups() { return dm().backupStore().List(file().toStdString()); }
};

TEST_F(KeepTest, TheEditorHoldsItsFileUntilItSwitches) {
    WriteCollection(file(), {"a"});
    WriteCollection(folder() + "other.cds", {"b"});
    Start();
    EXPECT_TRUE(files::LockedElsewhere(file().toStdString()));
    // A save renames a new file into place: the lock moves onto it.
    form().Uloz1Click();
    EXPECT_TRUE(files::LockedElsewhere(file().toStdString()));

    dialogs.AnswerOpenFile(folder() + "other.cds");
    form().Otvor1Click();
    EXPECT_FALSE(files::LockedElsewhere(file().toStdString()));
    EXPECT_TRUE(files::LockedElsewhere((folder() + "other.cds").toStdString()));
    // Opening the file it holds is no second editor.
    dialogs.AnswerOpenFile(folder() + "other.cds");
    form().Otvor1Click();
    EXPECT_TRUE(dialogs.messages().empty());

    ASSERT_TRUE(form().close());
    program_.reset();
    EXPECT_FALSE(files::LockedElsewhere((folder() + "other.cds").toStdString()));
}

// Two editors on one file: the second is told, and whichever saves last keeps the other's version.
TEST_F(KeepTest, ASecondEditorIsToldAndNeitherVersionIsLost) {
    WriteCollection(file(), {"first"});
    files::FileLock firstEditor = files::FileLock::Hold(file().toStdString());
    ASSERT_TRUE(firstEditor.held());
    Start();
    EXPECT_EQ(dialogs.messages(), std::vector{SecondEditor(file())});
    EXPECT_EQ(Keys(), QStringList({"first"}));
    AddRecord(QStringLiteral("ours"), false);

    // The first editor saves its version meanwhile.
    WriteCollection(file(), {"first", "theirs"});
    ASSERT_TRUE(form().close());
    ASSERT_EQ(Backups().size(), 1u);
    const QString kept = QString::fromStdString(Backups().front().path);
    EXPECT_EQ(dialogs.messages().back(), OtherVersionKept(file(), kept));
    EXPECT_TRUE(kept.startsWith(backupFolder()));
    EXPECT_EQ(KeysIn(kept), QStringList({"first", "theirs"}));
    EXPECT_EQ(KeysIn(file()), QStringList({"first", "ours"}));
}

// An outside change that keeps the inode, the size and the time stamp's tick (a program
// rewriting the file in place at once) is found by the content.
TEST_F(KeepTest, AnInPlaceRewriteOfTheSameSizeIsFound) {
    WriteCollection(file(), {"aaaa"});
    Start();
    AddRecord(QStringLiteral("ours"), false);
    WriteCollection(folder() + "same-size.cds", {"bbbb"});
    const QByteArray theirs = ReadFile(folder() + "same-size.cds");
    ASSERT_EQ(theirs.size(), ReadFile(file()).size());
    {
        QFile inPlace(file());
        ASSERT_TRUE(inPlace.open(QIODevice::ReadWrite));
        inPlace.write(theirs);
    }
    form().Uloz1Click();
    ASSERT_EQ(Backups().size(), 1u);
    EXPECT_EQ(ReadFile(QString::fromStdString(Backups().front().path)), theirs);
    EXPECT_EQ(dialogs.messages().size(), 1u);
}

TEST_F(KeepTest, SavesKeepWhatTheyReplaceAndEmptyingAlwaysKeepsOne) {
    WriteCollection(file(), {"a", "b", "c"});
    const QByteArray three = ReadFile(file());
    Start();
    // Nothing changed: the backup that was due is dropped again.
    form().Uloz1Click();
    EXPECT_TRUE(Backups().empty());
    AddRecord(QStringLiteral("d"), false);
    form().Uloz1Click();
    ASSERT_EQ(Backups().size(), 1u);
    EXPECT_EQ(ReadFile(QString::fromStdString(Backups().front().path)), three);
    // Within ten minutes of that one only emptying keeps another.
    const QByteArray four = ReadFile(file());
    AddRecord(QStringLiteral("e"), false);
    form().Uloz1Click();
    EXPECT_EQ(Backups().size(), 1u);
    const QByteArray five = ReadFile(file());
    dialogs.AnswerMessage(forms::mrOk);
    form().VyprazdniDB();
    ASSERT_EQ(Backups().size(), 2u);
    EXPECT_EQ(ReadFile(QString::fromStdString(Backups().front().path)), five);
    EXPECT_EQ(KeysIn(QString::fromStdString(Backups().front().path)),
              QStringList({"a", "b", "c", "d", "e"}));
    EXPECT_NE(four, five);
}
