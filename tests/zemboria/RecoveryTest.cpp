// The journal of posted changes in the editor: what comes back after a run that died, and what
// is never replayed.
#include <QDir>
#include <QFile>

#include "EditorFixture.h"
#include "db/BuiltInSchema.h"
#include "db/Journal.h"

namespace {

const QString kCaption = QStringLiteral("Upozornenie");

// Tests compare this text whole, so a change of wording in the editor must be made here too. The
// number counts changes, not records: one insert, one edit and one delete give 3.
QString Restored(int n) {
    return QStringLiteral(
               "Editor minule neskončil řádně. Obnovené změny: %1. Změny ještě nejsou uloženy do "
               "souboru.")
        .arg(n);
}

// A run is Start() and what follows it until program_ is reset. The files in folder() and the list
// in dialogs outlive that reset, and this is how a later run in the same test meets what an
// earlier one left.
class RecoveryTest : public EditorTest {
  protected:
    QString collection() const { return folder() + QStringLiteral("Zemboria.cds"); }
    // The journal lies beside the collection, and its leading dot makes it a hidden file.
    // Directory listings in these tests therefore need QDir::Hidden to see it.
    QString journal() const { return folder() + QStringLiteral(".Zemboria.cds.zbj"); }
    // The run ends without its closing steps, as a kill ends it: the journal is left as it is.
    void Die() { program_.reset(); }
    // Decodes the file afresh on each call, so it shows what has reached the disk at that moment
    // and not what the running program holds in memory.
    db::journal::Contents JournalNow() {
        return db::journal::Read(ReadFile(journal()).toStdString());
    }
    // Moves the cursor of the store to the record and leaves it there. The result of Locate is not
    // checked, so the key has to exist.
    std::string DescriptionOf(const QString& key) {
        cds().Locate(db::kKeyField, key.toStdString(), {});
        return cds().FieldByName(db::kDescriptionField).AsString();
    }
    // Counts over the whole test, across restarts. To judge a single run, compare the count before
    // and after it.
    size_t MessagesWith(const QString& part) {
        size_t n = 0;
        for (const auto& m : dialogs.messages()) n += m.text.contains(part) ? 1 : 0;
        return n;
    }
};

TEST_F(RecoveryTest, ChangesOfARunThatDiedComeBackUnsaved) {
    // The first save sets a known base: Alfa with the old text, Omega with a picture, and an empty
    // journal.
    Start();
    AddRecord(QStringLiteral("Alfa"), false, "{\\rtf1 old}");
    AddRecord(QStringLiteral("Omega"), true);
    form().Uloz1Click();
    EXPECT_TRUE(JournalNow().changes.empty()) << "the save empties the journal";
    const QByteArray saved = ReadFile(collection());

    // One change of each kind follows the save: Beta is inserted, Alfa edited, Omega deleted. They
    // are the three changes that the restart must report.
    AddRecord(QStringLiteral("Beta"), false);
    cds().Locate(db::kKeyField, "Alfa", {});
    cds().Edit();
    cds().FieldByName(db::kDescriptionField).SetAsString("{\\rtf1 new}");
    cds().Post();
    cds().Locate(db::kKeyField, "Omega", {});
    cds().Delete();
    Die();
    // Posting writes to the journal alone. The collection file keeps its bytes until a save.
    EXPECT_EQ(ReadFile(collection()), saved);

    // Taken before the restart, so that the next check proves that exactly one message was added.
    const size_t before = dialogs.messages().size();
    Start();
    ASSERT_EQ(dialogs.messages().size(), before + 1);
    EXPECT_EQ(dialogs.messages().back(),
              (forms::MessageRequest{Restored(3), kCaption, forms::Buttons::Ok}));
    EXPECT_EQ(Keys(), (QStringList{"Alfa", "Beta"}));
    EXPECT_EQ(DescriptionOf("Alfa"), "{\\rtf1 new}");
    EXPECT_EQ(ReadFile(collection()), saved) << "restored, not saved";

    // Restored changes are unsaved changes: a later change joins them, a death brings all back.
    AddRecord(QStringLiteral("Gama"), false);
    Die();
    Start();
    // Three restored changes and the insert of Gama make four. The replayed changes must therefore
    // still be in the journal after the first restart.
    EXPECT_EQ(dialogs.messages().back().text, Restored(4));
    EXPECT_EQ(Keys(), (QStringList{"Alfa", "Beta", "Gama"}));

    // Closing the window saves them; the next start has nothing to restore.
    ASSERT_TRUE(form().close());
    EXPECT_TRUE(JournalNow().changes.empty());
    program_.reset();
    const size_t quiet = dialogs.messages().size();
    Start();
    EXPECT_EQ(dialogs.messages().size(), quiet);
    EXPECT_EQ(Keys(), (QStringList{"Alfa", "Beta", "Gama"}));
}

TEST_F(RecoveryTest, KonecDropsTheJournalAndACleanEndLeavesNone) {
    Start();
    AddRecord(QStringLiteral("Praha"), false);
    form().ui.Koniec1->trigger();
    // Checked before program_ is reset, so the menu action itself has to remove the file.
    EXPECT_FALSE(QFile::exists(journal()));
    program_.reset();

    Start();
    EXPECT_EQ(MessagesWith(QStringLiteral("Obnovené")), 0u);
    // Praha was never saved and its journal is gone, so this way of ending discards it.
    EXPECT_EQ(cds().RecordCount(), 0);
    ASSERT_TRUE(form().close());
    program_.reset();
    EXPECT_TRUE(QFile::exists(collection()));
    // After a normal close and the end of the program the journal file itself is gone, not merely
    // emptied.
    EXPECT_FALSE(QFile::exists(journal()));
}

TEST_F(RecoveryTest, AJournalThatDoesNotFitIsKeptAsideAndNotReplayed) {
    struct Case {
        const char* what;
        // Runs between the death and the restart, when no program is running, and damages what the
        // dead run left.
        std::function<void()> spoil;
        QString said;
        // The start of what is added to the journal's name when it is set aside. The rest of the
        // name varies, so the listing below ends in a wildcard.
        QString aside;
    };
    const Case cases[] = {
        {"the file changed since",
         [this] {
             // QFile::copy does not overwrite an existing file, so the old collection has to go
             // first.
             QFile::remove(collection());
             QFile::copy(folder() + "other.cds", collection());
         },
         QStringLiteral("patří k jiné podobě tohoto souboru"), QStringLiteral(".other-base-")},
        {"a damaged record before the last",
         [this] {
             QByteArray bytes = ReadFile(journal());
             // Counted back from the end of the whole records, so that the record of Beta stays
             // intact behind the damage. The distance depends on the 40-character descriptions
             // posted below; if their length changes, it must be worked out again.
             const auto at = JournalNow().wholeLength - 110;  // in the record of Alfa
             // An XOR with a value other than zero changes the byte whatever it held.
             bytes[at] = static_cast<char>(bytes[at] ^ 0x55);
             WriteFile(journal(), bytes);
         },
         QStringLiteral("je poškozený"), QStringLiteral(".unreadable-")},
        {"a change that does not fit the file, after one that does",
         [this] {
             db::journal::Contents c = JournalNow();
             ASSERT_EQ(c.changes.size(), 2u);
             // With x and Alfa in the store, Beta can stand at position 2 at the furthest, so 7
             // cannot be reached. Header and records are encoded anew, which keeps the journal
             // readable and leaves the position as its one flaw.
             c.changes[1].newPosition = 7;
             WriteFile(journal(),
                       QByteArray::fromStdString(db::journal::EncodeHeader(c.base) +
                                                 db::journal::EncodeRecord(c.changes[0]) +
                                                 db::journal::EncodeRecord(c.changes[1])));
         },
         QStringLiteral("nesedí na soubor"), QStringLiteral(".does-not-fit-")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Removes the journals of the previous case, also those set aside. Otherwise the check for
        // exactly one such file would count old ones.
        for (const QString& name :
             QDir(folder()).entryList({".Zemboria.cds.zbj*"}, QDir::Files | QDir::Hidden))
            QFile::remove(folder() + name);
        QFile::remove(collection());
        Start();
        AddRecord(QStringLiteral("x"), false);
        // Both files hold the single record x, so the same list of keys is expected at the end of
        // all three cases, even where the file was exchanged.
        dm().SaveCollection(folder() + "other.cds");  // another collection for the first case
        form().Uloz1Click();
        AddRecord(QStringLiteral("Alfa"), false, std::string(40, 'a'));
        AddRecord(QStringLiteral("Beta"), false, std::string(40, 'b'));
        Die();
        c.spoil();

        Start();
        const QString text = dialogs.messages().back().text;
        EXPECT_TRUE(text.contains(c.said)) << text.toStdString();
        const QStringList aside = QDir(folder()).entryList({".Zemboria.cds.zbj" + c.aside + "*"},
                                                           QDir::Files | QDir::Hidden);
        ASSERT_EQ(aside.size(), 1);
        EXPECT_TRUE(text.contains(folder() + aside[0])) << "the message says where";
        // In the last case the change for Alfa would fit, yet it does not come back either: the
        // journal is replayed whole or not at all.
        EXPECT_EQ(Keys(), QStringList{"x"});
        program_.reset();
    }
}

TEST_F(RecoveryTest, NewWithANewNameHasAJournalToo) {
    Start();
    form().Uloz1Click();
    // The name of a file that does not exist yet. Choosing it creates no file, so after the death
    // Alfa is found in the journal alone.
    const QString fresh = folder() + "novy.cds";
    dialogs.AnswerOpenFile(fresh);
    form().Nov1Click();
    AddRecord(QStringLiteral("Alfa"), false);
    Die();
    EXPECT_FALSE(QFile::exists(fresh));
    // This reads the journal of the old file, which must not record the switch as a deletion of
    // its records.
    EXPECT_TRUE(JournalNow().changes.empty()) << "the emptying of the switch is not journalled";

    // The settings still name the old file; New on the new name finds its journal.
    Start();
    // The restart opens the old collection, saved while it was empty. Alfa appears once the new
    // name is chosen again.
    EXPECT_EQ(cds().RecordCount(), 0);
    dialogs.AnswerOpenFile(fresh);
    form().Nov1Click();
    EXPECT_EQ(dialogs.messages().back().text, Restored(1));
    EXPECT_EQ(Keys(), QStringList{"Alfa"});
}

TEST_F(RecoveryTest, SaveAsLeavesNoJournalForTheOldFile) {
    Start();
    form().Uloz1Click();
    AddRecord(QStringLiteral("Alfa"), false);
    dialogs.AnswerOpenFile(folder() + "kopie.cds");
    form().Ulozako1Click();
    // The save under another name took Alfa along, so the old file's journal has nothing left to
    // protect.
    EXPECT_FALSE(QFile::exists(journal()));
    AddRecord(QStringLiteral("Beta"), false);
    Die();
    // The run died, so the test itself names the new file in the settings to make the restart open
    // it.
    WriteFile(settingsFile(), ("[Data]\nPath=" + folder() + "\nFile=kopie.cds\n").toUtf8());
    Start();
    // One change, not two: Alfa is already in the saved copy and Beta alone was journalled after
    // it.
    EXPECT_EQ(dialogs.messages().back().text, Restored(1));
    EXPECT_EQ(Keys(), (QStringList{"Alfa", "Beta"}));
}

TEST_F(RecoveryTest, ASecondWindowLeavesTheFirstWindowsJournalAlone) {
    Start();
    form().Uloz1Click();
    AddRecord(QStringLiteral("Alfa"), false);
    // The bytes are kept to prove below that starting, posting, saving and ending a second program
    // leave this file untouched.
    const QByteArray first = ReadFile(journal());

    // The first window still runs: its journal is not one that a dead run left behind.
    forms::ScriptedDialogs secondDialogs;
    // A second program in the same process, over the same files. It has its own dialogs, so its
    // messages can be told from those of the first.
    std::unique_ptr<Program> second = StartUp(files(), secondDialogs, *engine_);
    for (const auto& m : secondDialogs.messages())
        EXPECT_FALSE(m.text.contains(QStringLiteral("Obnovené"))) << m.text.toStdString();
    // The second window sees the saved file, which is empty, and not the first window's unsaved
    // Alfa.
    EXPECT_EQ(second->dmZB->cdsZB.RecordCount(), 0);
    second->dmZB->cdsZB.Append();
    second->dmZB->cdsZB.FieldByName(db::kKeyField).SetAsString("Beta");
    second->dmZB->cdsZB.Post();
    second->dmZB->SaveCollection(collection());
    second.reset();
    EXPECT_EQ(ReadFile(journal()), first);

    // The first window dies; its journal's base is no longer the file the second one saved.
    Die();
    Start();
    EXPECT_TRUE(dialogs.messages().back().text.contains(QStringLiteral("jiné podobě")));
    // Alfa was journalled against the file as it was before the second save, so it is not replayed
    // onto the new one.
    EXPECT_EQ(Keys(), QStringList{"Beta"});
}

TEST_F(RecoveryTest, WithoutAFolderToWriteTheJournalLivesUnderTheStateFolder) {
    // The fixture's XDG_STATE_HOME.
    const QString state = folder() + QStringLiteral("state/zemboria");
    // The collection's folder does not exist, so nothing can be written beside it.
    const QString away = folder() + QStringLiteral("missing/");
    WriteFile(settingsFile(), ("[Data]\nPath=" + away + "\nFile=a.cds\n").toUtf8());
    Start();
    AddRecord(QStringLiteral("Alfa"), false);
    Die();
    // This name does not begin with a dot, so the listing finds it without QDir::Hidden. It ends
    // in the name of the collection file.
    EXPECT_EQ(QDir(state).entryList({"*-a.cds.zbj"}).size(), 1);
    // Looking for a place to write must not create the collection's folder as a side effect.
    EXPECT_FALSE(QDir(away).exists());

    Start();
    EXPECT_EQ(dialogs.messages().back().text, Restored(1));
    EXPECT_EQ(Keys(), QStringList{"Alfa"});
    form().ui.Koniec1->trigger();
    EXPECT_TRUE(QDir(state).entryList({"*.zbj"}).isEmpty());
}

TEST_F(RecoveryTest, AJournalThatCannotBeWrittenIsSaidOnceAndTheEditorGoesOn) {
    // Where the journal must go there is a folder: nothing can be written there.
    QDir().mkpath(journal());
    Start();
    // The failure is told at the start already, before a change has been posted.
    EXPECT_EQ(MessagesWith(QStringLiteral("Deník změn nelze zapsat")), 1u);
    EXPECT_EQ(dialogs.messages().back().caption, kCaption);
    AddRecord(QStringLiteral("Alfa"), false);
    AddRecord(QStringLiteral("Beta"), false);
    EXPECT_EQ(MessagesWith(QStringLiteral("Deník změn nelze zapsat")), 1u);
    ASSERT_TRUE(form().close());
    program_.reset();
    EXPECT_EQ(MessagesWith(QStringLiteral("Deník změn nelze zapsat")), 2u)
        << "the save tried it again";
    Start();
    // The records came through the ordinary save on closing, so a journal that fails does not stop
    // the collection from being written.
    EXPECT_EQ(Keys(), (QStringList{"Alfa", "Beta"}));
}

}  // namespace
