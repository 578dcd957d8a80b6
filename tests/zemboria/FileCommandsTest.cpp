// The file commands of the main window: Open, New, Save and Save as.
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QTimer>
#include <filesystem>

#include "EditorFixture.h"
#include "FileProgress.h"
#include "db/BuiltInSchema.h"
#include "forms/ApplicationTitle.h"
#include "forms/Guard.h"
#include "profile/ProfileFile.h"

namespace {

// Builds the whole expected request, so a comparison covers title, button and icon as well as the
// text.
forms::MessageRequest ErrorBox(const QString& text) {
    return {text, forms::ApplicationTitle(), forms::Buttons::Ok, forms::Icon::Stop};
}

const QString kClosed = QStringLiteral("cdsZB: Cannot perform this operation on a closed dataset.");

}  // namespace

class FileCommandsTest : public EditorTest {
  protected:
    void SetUp() override {
        Start();
        // Questions asked during start-up lie before this index, so fileRequests() skips them.
        dialogs_start_ = dialogs.questions().size();
    }

    QString status() const { return program_->Form1->ui.Label1->text(); }
    QString current() { return form().DataPath + form().DataFile; }

    // The file requests asked since the test began.
    std::vector<forms::FileRequest> fileRequests() const {
        std::vector<forms::FileRequest> out;
        for (std::size_t i = dialogs_start_; i < dialogs.questions().size(); ++i)
            if (dialogs.questions()[i].kind == forms::ScriptedDialogs::Kind::OpenFile)
                out.push_back(dialogs.questions()[i].file);
        return out;
    }

    std::size_t dialogs_start_ = 0;
};

TEST_F(FileCommandsTest, OpenSavesTheCurrentCollectionThenLoadsTheChosenFile) {
    AddRecord("stary", false);
    const QString other = folder() + "sub/druhy.cds";
    ASSERT_TRUE(QDir(folder()).mkdir("sub"));
    // The keys are written out of order and in mixed case. The expected alfa, Beta, Gama needs an
    // order that ignores case; plain byte order would put alfa last.
    WriteCollection(other, {"Gama", "alfa", "Beta"});

    dialogs.AnswerOpenFile(other);
    form().ui.Otvor1->trigger();

    EXPECT_EQ(KeysIn(folder() + "Zemboria.cds"), QStringList{"stary"}) << "saved without asking";
    EXPECT_EQ(form().DataPath, folder() + "sub/");
    EXPECT_EQ(form().DataFile, QStringLiteral("druhy.cds"));
    EXPECT_EQ(Keys(), (QStringList{"alfa", "Beta", "Gama"}));
    EXPECT_EQ(CurrentKey(), QStringLiteral("alfa"));
    EXPECT_EQ(status(), QStringLiteral("druhy.cds; Počet záznamů: 3"));
    EXPECT_EQ(dialogs.messages().size(), 1u) << "only the start-up notice";

    // The dialog: shown in DataPath, with the last chosen name proposed from the second use on.
    dialogs.AnswerOpenFile(std::nullopt);
    form().ui.Otvor1->trigger();
    const std::vector<forms::FileRequest> asked = fileRequests();
    ASSERT_EQ(asked.size(), 2u);
    const forms::FileRequest first{
        {}, folder(), {}, "ClientDataSet|*.cds", ".CDS", forms::FileMust::ExistingFile};
    EXPECT_EQ(asked[0], first);
    EXPECT_EQ(asked[1].folder, folder() + "sub/");
    EXPECT_EQ(asked[1].fileName, QStringLiteral("druhy.cds"));
}

TEST_F(FileCommandsTest, OpenOfTheCurrentFileSavesAndReloadsIt) {
    AddRecord("b", false);
    AddRecord("a", false);
    // The position is set before the reload, so the key checked afterwards shows which record the
    // reload itself selects: the first in key order.
    cds().MoveTo(1);
    dialogs.AnswerOpenFile(current());
    form().Otvor1Click();
    EXPECT_EQ(KeysIn(current()), (QStringList{"a", "b"}));
    EXPECT_EQ(CurrentKey(), QStringLiteral("a"));
}

TEST_F(FileCommandsTest, CancelledDialogsChangeNothingAndOnlyOpenRefreshes) {
    AddRecord("a", false);
    const struct {
        const char* name;
        void (TForm1::*command)();
        bool refreshes;
    } cases[] = {{"Open", &TForm1::Otvor1Click, true},
                 {"New", &TForm1::Nov1Click, false},
                 {"Save as", &TForm1::Ulozako1Click, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The marker text survives only if the command does not refresh the status line, which
        // tells Open from the other two after a cancel.
        form().ui.Label1->setText(QStringLiteral("stale"));
        dialogs.AnswerOpenFile(std::nullopt);
        (form().*c.command)();
        EXPECT_EQ(current(), folder() + "Zemboria.cds");
        EXPECT_EQ(Keys(), QStringList{"a"});
        EXPECT_EQ(status(), c.refreshes ? QStringLiteral("Zemboria.cds; Počet záznamů: 1")
                                        : QStringLiteral("stale"));
    }
    // The record was in memory only, so a missing file proves that the commands ask for a name
    // before they save anything.
    EXPECT_FALSE(QFile::exists(folder() + "Zemboria.cds")) << "nothing saved";
    const std::vector<forms::FileRequest> asked = fileRequests();
    ASSERT_EQ(asked.size(), 3u);
    // The requests follow the order of the table: index 0 is Open, 1 is New and 2 is Save as.
    EXPECT_EQ(asked[1].must, forms::FileMust::ExistingFolder);
    EXPECT_EQ(asked[2].must, forms::FileMust::ExistingFolder);
    for (const auto& request : asked) EXPECT_EQ(request.folder, folder());
}

TEST_F(FileCommandsTest, OpenOfAnUnreadableFileLeavesTheStoreClosedUntilTheNextOpen) {
    AddRecord("a", false);
    const QString bad = folder() + "bad.cds";
    WriteFile(bad, "not a collection");
    // Open works in three steps: it saves the current collection, takes the chosen name, then
    // loads. The load fails here, so the name has already changed and the old collection is on
    // disk, but the store is closed.
    dialogs.AnswerOpenFile(bad);
    form().ui.Otvor1->trigger();

    EXPECT_FALSE(cds().Active());
    EXPECT_EQ(current(), bad);
    EXPECT_EQ(dialogs.messages().back().icon, forms::Icon::Stop);
    EXPECT_TRUE(dialogs.messages().back().text.startsWith("cdsZB: "))
        << dialogs.messages().back().text.toStdString();
    EXPECT_EQ(KeysIn(folder() + "Zemboria.cds"), QStringList{"a"});

    // Commands that need the store fail with its message; Save writes nothing.
    form().ui.BtnPridaj->setEnabled(true);
    form().ui.BtnPridaj->click();
    EXPECT_EQ(dialogs.messages().back(), ErrorBox(kClosed));
    form().ui.Uloz1->trigger();
    EXPECT_EQ(ReadFile(bad), QByteArray("not a collection"));

    // New still needs only a folder; the snapshot is the unreadable content, so it fails again.
    dialogs.AnswerOpenFile(folder() + "novy.cds");
    // The count is taken before the command, so the check below proves that exactly one message is
    // added.
    const std::size_t before = dialogs.messages().size();
    form().ui.Nov1->trigger();
    EXPECT_EQ(fileRequests().back().must, forms::FileMust::ExistingFolder);
    EXPECT_EQ(dialogs.messages().size(), before + 1);
    EXPECT_FALSE(cds().Active());
    EXPECT_EQ(current(), folder() + "novy.cds");

    // A second Open saves nothing first and loads the good file.
    dialogs.AnswerOpenFile(folder() + "Zemboria.cds");
    form().ui.Otvor1->trigger();
    EXPECT_TRUE(cds().Active());
    EXPECT_EQ(Keys(), QStringList{"a"});
    // The name novy.cds was current while the store was closed. Its absence shows that Open skips
    // the save when there is nothing open to save.
    EXPECT_FALSE(QFile::exists(folder() + "novy.cds"));
}

TEST_F(FileCommandsTest, OpenOfAZeroLengthFileBringsBackTheCollectionUnderTheNewName) {
    AddRecord("a", false);
    const QString empty = folder() + "prazdny.cds";
    WriteFile(empty, {});
    // Unlike unreadable content, a zero-length file does not close the store: the records stay and
    // only the name changes. The save that follows then fills the empty file with them.
    dialogs.AnswerOpenFile(empty);
    form().Otvor1Click();
    EXPECT_EQ(Keys(), QStringList{"a"});
    EXPECT_EQ(status(), QStringLiteral("prazdny.cds; Počet záznamů: 1"));
    form().Uloz1Click();
    EXPECT_EQ(KeysIn(empty), QStringList{"a"});
}

TEST_F(FileCommandsTest, NewWithANewNameStartsEmptyAndWritesNothingUntilSaved) {
    AddRecord("a", true);
    const QString fresh = folder() + "novy.CDS";
    dialogs.AnswerOpenFile(fresh);
    form().ui.Nov1->trigger();

    EXPECT_EQ(KeysIn(folder() + "Zemboria.cds"), QStringList{"a"});
    EXPECT_EQ(Keys(), QStringList{});
    // The three field definitions are there although no file was loaded, so records can be added
    // at once.
    EXPECT_EQ(cds().FieldDefs().size(), 3u);
    EXPECT_EQ(status(), QStringLiteral("novy.CDS; Počet záznamů: 0"));
    // With no records only adding makes sense; the other three buttons need at least one.
    EXPECT_TRUE(form().ui.BtnPridaj->isEnabled());
    EXPECT_FALSE(form().ui.BtnZmen->isEnabled());
    EXPECT_FALSE(form().ui.BtnZmaz->isEnabled());
    EXPECT_FALSE(form().ui.BtnVyprazdniDB->isEnabled());
    EXPECT_FALSE(QFile::exists(fresh));
    EXPECT_EQ(dialogs.messages().size(), 1u) << "the failed load is not reported";

    form().ui.Uloz1->trigger();
    // The comparison is byte for byte, so nothing of the previous collection, which had a picture,
    // may remain in the new file.
    EXPECT_EQ(ReadFile(fresh).toStdString(), db::BuiltInEmptyPacket());
}

TEST_F(FileCommandsTest, NewOnAnExistingDatabaseFileOpensIt) {
    AddRecord("a", false);
    const QString other = folder() + "jiny.cds";
    WriteCollection(other, {"x", "y"});
    dialogs.AnswerOpenFile(other);
    // New does not empty a file that already holds a collection: it loads it, after saving the
    // current one under its old name.
    form().Nov1Click();
    EXPECT_EQ(Keys(), (QStringList{"x", "y"}));
    EXPECT_EQ(CurrentKey(), QStringLiteral("x"));
    EXPECT_EQ(KeysIn(folder() + "Zemboria.cds"), QStringList{"a"});

    // The current file too: saved, emptied, then loaded back from what was saved.
    dialogs.AnswerOpenFile(other);
    form().Nov1Click();
    EXPECT_EQ(Keys(), (QStringList{"x", "y"}));
}

TEST_F(FileCommandsTest, SaveAsReplacesAnExistingFileWithoutAQuestion) {
    AddRecord("a", false);
    const QString target = folder() + "cil.cds";
    WriteCollection(target, {"old"});
    dialogs.AnswerOpenFile(target);
    form().ui.Ulozako1->trigger();
    EXPECT_EQ(KeysIn(target), QStringList{"a"});
    EXPECT_EQ(status(), QStringLiteral("cil.cds; Počet záznamů: 1"));
    EXPECT_EQ(dialogs.messages().size(), 1u);

    AddRecord("b", false);
    // After Save as, the plain Save goes to the new name. The default file never appears, because
    // Save as does not write to the old name first.
    form().ui.Uloz1->trigger();
    EXPECT_EQ(KeysIn(target), (QStringList{"a", "b"}));
    EXPECT_FALSE(QFile::exists(folder() + "Zemboria.cds"));
}

TEST_F(FileCommandsTest, FailedSavesLeaveTheCollectionAndReportTheStoresMessage) {
    AddRecord("a", false);
    // AddRecord goes straight to the store, so the status line is refreshed here to give the later
    // check a known text with a count of 1.
    form().TlacitkaPrever();
    const QString folderAsFile = folder() + "slozka";
    // A folder that already has the chosen name cannot be opened as a file for writing, so every
    // save to it fails.
    ASSERT_TRUE(QDir(folder()).mkdir("slozka"));

    // Save as: the new name is taken, the status line keeps the old one.
    dialogs.AnswerOpenFile(folderAsFile);
    form().ui.Ulozako1->trigger();
    EXPECT_EQ(dialogs.messages().back(), ErrorBox("Cannot create file " + folderAsFile + "."));
    // Save as takes the name before it writes and refreshes the status line only after a
    // successful write, so the two disagree after this failure.
    EXPECT_EQ(current(), folderAsFile);
    EXPECT_EQ(status(), QStringLiteral("Zemboria.cds; Počet záznamů: 1"));
    EXPECT_EQ(Keys(), QStringList{"a"});

    // Open and New: the save of the current collection fails, and nothing else happens.
    const QString other = folder() + "jiny.cds";
    WriteCollection(other, {"x"});
    for (void (TForm1::*command)() : {&TForm1::Otvor1Click, &TForm1::Nov1Click}) {
        dialogs.AnswerOpenFile(other);
        const std::size_t before = dialogs.messages().size();
        // The handlers are called directly here, so Guard is what turns their failure into the one
        // message counted below.
        forms::Guard(dialogs, [&] { (form().*command)(); });
        EXPECT_EQ(dialogs.messages().size(), before + 1);
        EXPECT_TRUE(cds().Active());
        EXPECT_EQ(Keys(), QStringList{"a"});
        // Here the order is the reverse of Save as: the save comes first, and its failure keeps
        // the chosen name from being taken.
        EXPECT_EQ(current(), folderAsFile);
    }
}

TEST_F(FileCommandsTest, SaveAsWithAClosedStoreTakesTheNameAndFailsInTheRefresh) {
    const QString bad = folder() + "bad.cds";
    WriteFile(bad, "x");
    dialogs.AnswerOpenFile(bad);
    form().ui.Otvor1->trigger();
    ASSERT_FALSE(cds().Active());

    dialogs.AnswerOpenFile(folder() + "jiny.cds");
    // With the store closed nothing is written, yet the name is taken. The message comes from the
    // refresh that follows, which needs an open store.
    form().ui.Ulozako1->trigger();
    EXPECT_EQ(current(), folder() + "jiny.cds");
    EXPECT_FALSE(QFile::exists(folder() + "jiny.cds"));
    EXPECT_EQ(dialogs.messages().back(), ErrorBox(kClosed));

    // Closing writes the settings and no database file.
    EXPECT_TRUE(form().close());
    profile::ProfileFile ini(settingsFile().toStdString());
    // The name taken by the failed command is the one remembered, although no such file exists.
    EXPECT_EQ(ini.ReadString("Data", "File", ""), "jiny.cds");
    EXPECT_FALSE(QFile::exists(folder() + "jiny.cds"));
}

TEST_F(FileCommandsTest, ClosingAfterOpenSavesToTheNewFileAndTheNextStartLoadsIt) {
    const QString other = folder() + "sub/druhy.cds";
    ASSERT_TRUE(QDir(folder()).mkdir("sub"));
    WriteCollection(other, {"x"});
    dialogs.AnswerOpenFile(other);
    form().Otvor1Click();
    AddRecord("y", false);
    EXPECT_TRUE(form().close());
    EXPECT_EQ(KeysIn(other), (QStringList{"x", "y"}));

    // The first program is destroyed before the second is created, so the second start can rely
    // only on the settings and database files.
    program_.reset();
    Start();
    EXPECT_EQ(current(), other);
    EXPECT_EQ(Keys(), (QStringList{"x", "y"}));
}

// The progress strip with no delay: shown with the file name while the store works, gone after;
// the main window refuses to close meanwhile.
TEST_F(FileCommandsTest, ProgressShowsWhileALoadRunsAndTheWindowStaysOpen) {
    QStringList many;
    // The load has to last long enough for the watching timer to get a turn, hence the many
    // records.
    for (int i = 0; i < 20000; ++i) many << QStringLiteral("klic %1").arg(i);
    const QString big = folder() + "velky.cds";
    WriteCollection(big, many);

    FileProgress& progress = form().fileProgress();
    // With the delay at zero the strip shows at once, even for the short save that comes before
    // the load.
    progress.setDelay(0);
    QStringList seen;
    bool closed = false;
    QTimer watch;
    QObject::connect(&watch, &QTimer::timeout, [&] {
        if (progress.strip()->isVisible()) seen << progress.strip()->findChild<QLabel*>()->text();
        // Each tick tries to close the window and remembers a success; after one success the short
        // circuit stops further attempts.
        closed = closed || form().close();
    });
    // A zero interval fires on every pass of the event loop, so it runs whenever the command
    // processes events.
    watch.start(0);
    dialogs.AnswerOpenFile(big);
    form().Otvor1Click();
    // The watch stops before events are processed again. A tick after the command has finished
    // would close the window, which is idle by then.
    watch.stop();
    // contains() on a list compares whole entries, so the label must have had exactly this text at
    // some tick.
    EXPECT_TRUE(seen.contains(QStringLiteral("Ukládám Zemboria.cds: 0 MiB")))
        << seen.join(", ").toStdString();
    EXPECT_TRUE(seen.contains(QStringLiteral("Načítám velky.cds")))
        << seen.join(", ").toStdString();
    EXPECT_FALSE(closed);
    EXPECT_TRUE(form().isVisible());
    EXPECT_FALSE(progress.strip()->isVisible());
    EXPECT_FALSE(progress.busy());
    EXPECT_EQ(cds().RecordCount(), 20000);
}

// A name typed without an extension stands for an existing file of that name with the default
// extension in any letter case; only a name that matches none gets ".CDS".
TEST_F(FileCommandsTest, ANameWithoutExtensionFindsTheExistingFileInAnyLetterCase) {
    AddRecord("a", false);
    WriteCollection(folder() + "druhy.cds", {"Gama", "alfa"});
    WriteCollection(folder() + "Treti.Cds", {"x"});

    dialogs.AnswerOpenFile(folder() + "druhy");
    form().ui.Otvor1->trigger();
    EXPECT_EQ(form().DataFile, QStringLiteral("druhy.cds"));
    EXPECT_EQ(Keys(), (QStringList{"alfa", "Gama"}));

    // The stem differs in case as well as the extension, and the name on disk replaces the typed
    // one: "treti" becomes "Treti.Cds".
    dialogs.AnswerOpenFile(folder() + "treti");
    form().ui.Nov1->trigger();
    EXPECT_EQ(form().DataFile, QStringLiteral("Treti.Cds")) << "New opens the existing file";
    EXPECT_EQ(Keys(), QStringList{"x"});

    dialogs.AnswerOpenFile(folder() + "druhy");
    form().ui.Ulozako1->trigger();
    EXPECT_EQ(form().DataFile, QStringLiteral("druhy.cds"));
    // New saved alfa and Gama to this file earlier; the matched name makes Save as overwrite it
    // instead of creating a second file beside it.
    EXPECT_EQ(KeysIn(folder() + "druhy.cds"), QStringList{"x"});

    dialogs.AnswerOpenFile(folder() + "novy");
    form().ui.Ulozako1->trigger();
    EXPECT_EQ(form().DataFile, QStringLiteral("novy.CDS"));
    // The full listing proves that no twin such as "druhy.CDS" was created. The sort is
    // case-sensitive, so upper-case initials come first.
    EXPECT_EQ(QDir(folder()).entryList({"*.cds", "*.CDS", "*.Cds"}, QDir::Files, QDir::Name),
              (QStringList{"Treti.Cds", "Zemboria.cds", "druhy.cds", "novy.CDS"}));
}

// A name the settings file cannot hold is not remembered, and the collection is saved all the
// same: closing does not fail over it.
TEST_F(FileCommandsTest, ANameWithALineBreakDoesNotBlockTheSaveOnClose) {
    AddRecord("a", false);
    // This first close puts Zemboria.cds into the settings, the value that must still be there
    // after the second close.
    form().close();  // remembers the default file
    Start();
    AddRecord("b", false);
    // The field is set directly, without a dialog. A line break would split the entry in the
    // line-based settings file.
    form().DataFile = QStringLiteral("nl\nx.cds");
    EXPECT_TRUE(form().close());
    EXPECT_EQ(KeysIn(folder() + "nl\nx.cds"), (QStringList{"a", "b"}));
    profile::ProfileFile ini(settingsFile().toStdString());
    // The default "missing" would come back if the key had been removed, so this shows that the
    // earlier value was kept.
    EXPECT_EQ(ini.ReadString("Data", "File", "missing"), "Zemboria.cds");
    EXPECT_EQ(ini.ReadString("Data", "Path", "missing"), folder().toStdString());
}

// A settings folder named in another code page: its bytes are kept, in use and written back.
TEST_F(FileCommandsTest, APathThatIsNotUtf8IsKeptByteForByte) {
    // In UTF-8 the byte 0xE1 opens a three-byte sequence, but "t" follows, so the name is not
    // valid UTF-8.
    const std::string bytes = folder().toStdString() + "d\xE1ta/";
    ASSERT_TRUE(std::filesystem::create_directory(bytes));
    // The temporary folder's own clean-up goes by Qt's names, which cannot name this one.
    const std::unique_ptr<const std::string, void (*)(const std::string*)> removed(
        &bytes, [](const std::string* name) { std::filesystem::remove_all(*name); });
    WriteCollection(folder() + "Zemboria.cds", {"prvy", "druhy"});
    // WriteCollection takes a QString, so the file is written under an ordinary name and then
    // moved by its raw bytes.
    std::filesystem::rename((folder() + "Zemboria.cds").toStdString(), bytes + "Zemboria.cds");
    WriteFile(settingsFile(), QByteArray::fromStdString("[Data]\nPath=" + bytes + "\n"));
    // A separate script starts with no messages, whereas the fixture's own already holds the
    // start-up notice from SetUp.
    forms::ScriptedDialogs quiet;
    program_ = StartUp(files(), quiet, *engine_);
    form().show();
    EXPECT_TRUE(quiet.messages().empty()) << "the collection loads";
    EXPECT_EQ(Keys(), (QStringList{"druhy", "prvy"}));

    AddRecord("treti", false);
    form().ui.Uloz1->trigger();
    EXPECT_TRUE(form().close());
    EXPECT_TRUE(quiet.messages().empty());
    const std::string settings = ReadFile(settingsFile()).toStdString();
    EXPECT_NE(settings.find("Path=" + bytes + "\n"), std::string::npos) << settings;
    // KeysIn takes a QString and converts it as UTF-8, so the file is read through a store opened
    // with the raw bytes.
    auto store = db::ClientDataSet::MakeBuiltIn(*engine_, "reader");
    store->LoadFromFile(bytes + "Zemboria.cds");
    EXPECT_EQ(store->RecordCount(), 3);
    for (const auto& entry : std::filesystem::recursive_directory_iterator(folder().toStdString()))
        EXPECT_EQ(entry.path().string().find("\xEF\xBF\xBD"), std::string::npos)
            << "no twin under a changed name: " << entry.path();
    // The program still refers to the local script `quiet` and works in the folder that `removed`
    // deletes, so it has to go before either leaves scope.
    program_.reset();
}

// Names as bytes: every byte string comes back exactly, and UTF-8 reads as its characters.
TEST(FileNameBytes, EveryByteStringSurvivesTheRoundTrip) {
    // Some literals are split because a hex escape takes in every hex digit that follows: the "e"
    // of "ern" would otherwise become part of \x8C.
    const std::string cases[] = {
        "plain/Zemboria.cds",
        "\xC4\x8C"
        "ern\xC3\xA1/",  // "Černá/"
        "d\xE1ta/",
        "\xC3",  // a sequence cut short
        "\xC0\xAF",
        "\xED\xB3\x80",  // overlong "/", an encoded surrogate
        "\xF4\x90\x80\x80",
        "\xF0\x9F\x98\x80x\xFF",  // past U+10FFFF; an emoji, then 0xFF
        std::string("a\0b", 3),
    };
    for (const std::string& bytes : cases) {
        SCOPED_TRACE(testing::PrintToString(bytes));
        // Invalid input has to come back unchanged too, so the decoding may not replace bytes it
        // cannot read.
        EXPECT_EQ(zemboria::NameToBytes(zemboria::NameFromBytes(bytes)), bytes);
    }
    EXPECT_EQ(zemboria::NameFromBytes("\xC4\x8C"
                                      "ern\xC3\xA1/"),
              QStringLiteral("Černá/"));
    // A valid four-byte sequence must decode to its one character, not to four separately kept
    // bytes.
    EXPECT_EQ(zemboria::NameFromBytes("\xF0\x9F\x98\x80"), QString::fromUtf8("\xF0\x9F\x98\x80"));
    // The stray byte takes exactly one QChar: "d", the kept 0xE1, "t" and "a" make 4.
    EXPECT_EQ(zemboria::NameFromBytes("d\xE1ta").size(), 4);
}
