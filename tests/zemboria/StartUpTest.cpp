// Start-up, settings and closing of the editor.
#include <sys/resource.h>

#include <QFile>
#include <QFileInfo>
#include <QMenu>
#include <QMenuBar>
#include <QRegularExpression>
#include <QTest>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>

#include "EditorFixture.h"
#include "db/BuiltInSchema.h"
#include "forms/ApplicationTitle.h"
#include "profile/ProfileFile.h"

namespace {

// Start-up is expected to show exactly this box when the database file is missing, unreadable or
// too large to read. A zero-length file, or one that loads, brings no message at all.
const forms::MessageRequest kCreating{QStringLiteral("Vytváram databázu"),
                                      QStringLiteral("Upozornenie"), forms::Buttons::Ok,
                                      forms::Icon::None};

// The box expected when closing fails. Unlike kCreating it takes its caption from the application
// title and carries the stop icon.
forms::MessageRequest ErrorBox(const QString& text) {
    return {text, forms::ApplicationTitle(), forms::Buttons::Ok, forms::Icon::Stop};
}

// The "key=value" lines and section headers of a settings file, in order.
QStringList SettingsLines(const QByteArray& content) {
    // Trimming each line also drops a carriage return before the newline, so the comparison holds
    // for either line ending. Blank lines are left out, but the order of the rest still counts.
    QStringList lines;
    for (const QByteArray& line : content.split('\n'))
        if (!line.trimmed().isEmpty()) lines << QString::fromUtf8(line.trimmed());
    return lines;
}

}  // namespace

// With no settings file the position falls back to 100, 100 and the data path to the test's
// folder. Both files appear only once close() has run, which is why their absence is checked
// first.
TEST_F(EditorTest, FirstStartWithNoFilesCreatesBothOnClose) {
    Start();
    EXPECT_EQ(dialogs.messages(), std::vector{kCreating});
    EXPECT_EQ(form().pos(), QPoint(100, 100));
    EXPECT_EQ(form().DataPath, folder());
    EXPECT_EQ(form().DataFile, QStringLiteral("Zemboria.cds"));
    EXPECT_EQ(form().ui.Label1->text(), QStringLiteral("Zemboria.cds; Počet záznamů: 0"));
    EXPECT_TRUE(form().ui.BtnPridaj->isEnabled());
    EXPECT_FALSE(form().ui.BtnZmen->isEnabled());
    EXPECT_FALSE(form().ui.BtnZmaz->isEnabled());
    EXPECT_FALSE(form().ui.BtnVyprazdniDB->isEnabled());
    EXPECT_FALSE(QFile::exists(settingsFile())) << "nothing is written before closing";
    EXPECT_FALSE(QFile::exists(folder() + "Zemboria.cds"));

    EXPECT_TRUE(form().close());
    EXPECT_EQ(SettingsLines(ReadFile(settingsFile())),
              QStringList({"[Form]", "Top=100", "Left=100", "[Data]", "Path=" + folder(),
                           "File=Zemboria.cds"}));
    // toStdString() copies by length, so zero bytes inside the packet take part in the comparison
    // instead of ending it.
    EXPECT_EQ(ReadFile(folder() + "Zemboria.cds").toStdString(), db::BuiltInEmptyPacket());
    EXPECT_EQ(dialogs.messages().size(), 1u) << "closing asks nothing";
}

// QRect::right() is the last pixel inside the rectangle, hence the + 1: the label must end at
// pixel 52, and 52 + 1 + 3 = 56 is the left edge of HladajEBX in the control table of the next
// test.
TEST_F(EditorTest, WindowAndClientAreaStartAtDesignSize) {
    Start();
    EXPECT_EQ(form().ui.ClientArea->size(), TForm1::kDesignClientSize);
    EXPECT_EQ(form().ui.Image1->geometry(), QRect(0, 551, 544, 37));
    EXPECT_EQ(form().windowTitle(), QStringLiteral("Zemboria datab editor"));
    // The search box's label sits 3 pixels left of the edit.
    EXPECT_EQ(form().ui.HladajEBXLabel->geometry().right() + 1 + 3, 56);
}

TEST_F(EditorTest, ControlsMenuAndTabOrderAsDesigned) {
    Start();
    auto& ui = form().ui;
    // An empty geometry or a null text means that this property is not checked for the control. An
    // empty string is different: it demands that the text is empty.
    struct Control {
        QWidget* widget;
        QRect geometry;
        const char* text;
        const char* toolTip;
    };
    const Control controls[] = {
        {ui.HladajEBX, {56, 32, 121, 21}, "", "Hledání klíče"},
        {ui.HladajEBXLabel, {}, "Najdi : ", "Hledání klíče"},
        {ui.BtnPridaj, {224, 32, 73, 25}, "Přidej", "Přidá nový záznam do databáze"},
        {ui.BtnZmen, {304, 32, 73, 25}, "Změň", "Umožní změnit údaje k aktuálnímu klíči"},
        {ui.BtnZmaz, {384, 32, 73, 25}, "Smaž", "Smaže všechno k aktuálnímu klíči"},
        {ui.BtnVyprazdniDB, {464, 32, 73, 25}, "Vyprázdni", "Smaže celou databázi"},
        {ui.DBGrid1, {0, 64, 249, 487}, nullptr, ""},
        {ui.DBImage1, {248, 64, 294, 153}, nullptr, ""},
    };
    for (const Control& c : controls) {
        SCOPED_TRACE(c.widget->objectName().toStdString());
        if (!c.geometry.isNull()) {
            EXPECT_EQ(c.widget->geometry(), c.geometry);
        }
        if (c.text) {
            // Reading the text as a Qt property lets one loop serve the edit, the label and the
            // buttons without casts.
            EXPECT_EQ(c.widget->property("text").toString(), QString::fromUtf8(c.text));
        }
        EXPECT_EQ(c.widget->toolTip(), QString::fromUtf8(c.toolTip));
    }
    EXPECT_EQ(ui.HladajEBXLabel->font().pointSize(), 12);

    // The menu bar and its submenus, in order: "caption|shortcut", "-" for a separator.
    std::function<QStringList(const QList<QAction*>&)> items = [&](const QList<QAction*>& actions) {
        // The lambda calls itself for submenus, so it is held in a std::function, which it
        // captures by reference; an auto variable could not be used inside its own initialiser.
        QStringList out;
        for (QAction* a : actions) {
            if (a->isSeparator()) {
                out << QStringLiteral("-");
                continue;
            }
            out << a->text() + u'|' + a->shortcut().toString();
            // The pattern "^" matches the start of each string, so every level of return adds two
            // spaces. "Tisk seznamu klíčů|" gets two on leaving the Tisk menu and two more on
            // leaving Soubor, four in all.
            if (a->menu())
                out << items(a->menu()->actions()).replaceInStrings(QRegularExpression("^"), "  ");
        }
        return out;
    };
    const QStringList menu{
        "&Soubor|",
        "  &Otevři...|Ctrl+O",
        "  &Nový|Ctrl+N",
        "  &Ulož|",
        "  Ulož j&ako...|",
        "  -",
        "  Na&stavení tiskárny|",
        "  &Tisk|",
        "    Tisk seznamu klíčů|",
        "    Tisk databáze bez obrázků|",
        "    Tisk s obrázky|",
        "  -",
        "  &Konec|Alt+X",
        "&Hledej|",
        "&Pomoc|",
        "  O programu|",
        "  Pomoc|",
    };
    EXPECT_EQ(items(ui.MainMenu1->actions()), menu);

    // The tab order, walked from the key list.
    const QStringList stops{"DBGrid1", "DBImage1", "HladajEBX",      "BtnPridaj",
                            "BtnZmen", "BtnZmaz",  "BtnVyprazdniDB", "DBRichEdit1"};
    // Qt's focus chain is a ring that also holds widgets which are not tab stops, so names outside
    // the list are skipped. The walk starts and ends at DBGrid1, which needs the test at the
    // bottom of the loop: at the top it would stop before the first step.
    QStringList walked;
    QWidget* w = ui.DBGrid1;
    do {
        if (stops.contains(w->objectName()) && !walked.contains(w->objectName()))
            walked << w->objectName();
        w = w->nextInFocusChain();
    } while (w != ui.DBGrid1);
    EXPECT_EQ(walked, stops);
}

// Tab moves between records inside the key list; Ctrl+Tab and Ctrl+Shift+Tab leave it forward
// and back, so the keyboard reaches the rest of the window.
TEST_F(EditorTest, CtrlTabLeavesTheKeyList) {
    Start();
    AddRecord("a", false);
    AddRecord("b", false);
    auto& ui = form().ui;
    ui.DBGrid1->setFocus();
    // Plain Tab is used up by the key list, so the focus has to stay where it is; the next key
    // press adds Ctrl to get out.
    QTest::keyClick(ui.DBGrid1, Qt::Key_Tab);
    EXPECT_EQ(form().focusWidget(), ui.DBGrid1);
    QTest::keyClick(ui.DBGrid1, Qt::Key_Tab, Qt::ControlModifier);
    QWidget* next = form().focusWidget();
    // Either of the two widgets that follow the list in the tab order is accepted here. The way
    // back starts from whichever got the focus and uses plain Shift+Tab, since Ctrl is needed only
    // inside the list.
    EXPECT_TRUE(next == ui.DBImage1 || next == ui.HladajEBX)
        << (next ? next->objectName().toStdString() : "nothing");
    QTest::keyClick(next, Qt::Key_Backtab, Qt::ShiftModifier);
    EXPECT_EQ(form().focusWidget(), ui.DBGrid1);
    QTest::keyClick(ui.DBGrid1, Qt::Key_Backtab, Qt::ControlModifier | Qt::ShiftModifier);
    // Back from the first stop: the last one, the banner's link, and before it the description.
    EXPECT_EQ(form().focusWidget(), ui.Image1);
    QTest::keyClick(ui.Image1, Qt::Key_Backtab, Qt::ShiftModifier);
    EXPECT_EQ(form().focusWidget(), ui.DBRichEdit1);
}

// Expected positions are x, y, so Left comes first although the file names Top first. Text that is
// no number and an empty value both give the default 100. Hexadecimal is read with 0x, 0X or $:
// 0x20 is 32 and $10 is 16. Negative values are kept, and the case of names and the spaces around
// keys and values do not matter.
TEST_F(EditorTest, SettingsValuesAtStart) {
    struct Case {
        const char* settings;
        QPoint position;
    };
    const Case cases[] = {
        {"[Form]\nTop=abc\nLeft=0x20\n", {32, 100}},
        {"[Form]\nTop=0X20\nLeft=$10\n", {16, 32}},
        {"[Form]\nTop=-5\nLeft=\n", {100, -5}},
        {"[form]\n top = 7 \n", {100, 7}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.settings);
        WriteFile(settingsFile(), c.settings);
        Start();
        EXPECT_EQ(form().pos(), c.position);
        // The program is destroyed without close(), so it has gone before the next case writes its
        // own settings file and starts again.
        program_.reset();
    }
}

// Path and File are joined as they stand: a path ending in "data" and the name "x.cds" give
// "datax.cds", not a file inside a folder called data.
TEST_F(EditorTest, PathWithoutTrailingSeparatorRunsIntoFileName) {
    // A collection of one record saved as <folder>datax.cds.
    WriteFile(settingsFile(), ("[Data]\nPath=" + folder() + "data\nFile=x.cds\n").toUtf8());
    Start();
    AddRecord(QStringLiteral("Černá hora"), false);
    dm().SaveCollection(folder() + "datax.cds");
    program_.reset();

    // The second start gets a dialog list of its own, so messages from the first start, made
    // before the file existed, cannot be mistaken for its own.
    forms::ScriptedDialogs quiet;
    program_ = StartUp(files(), quiet, *engine_);
    form().show();
    EXPECT_TRUE(quiet.messages().empty()) << "the file loads, so nothing is said";
    EXPECT_EQ(form().DataPath, folder() + "data");
    EXPECT_EQ(form().DataFile, QStringLiteral("x.cds"));
    EXPECT_EQ(Keys(), QStringList({QStringLiteral("Černá hora")}));
    EXPECT_EQ(form().ui.Label1->text(), QStringLiteral("x.cds; Počet záznamů: 1"));
    EXPECT_TRUE(form().ui.BtnZmaz->isEnabled());
    // The program was started with quiet, a local that dies at the end of this body, while
    // program_ belongs to the fixture and would outlive it. It therefore has to go first.
    program_.reset();
}

// An empty file counts as an empty database: no message is shown, and the store still has its
// structure, as the picture field proves.
TEST_F(EditorTest, ZeroLengthDatabaseFileIsNoFailure) {
    WriteFile(folder() + "Zemboria.cds", {});
    Start();
    EXPECT_TRUE(dialogs.messages().empty());
    EXPECT_EQ(cds().RecordCount(), 0);
    EXPECT_NE(cds().FindField(db::kPictureField), nullptr);
}

// The process's address space in use now, in bytes.
static rlim_t AddressSpaceInUse() {
    // The first number in statm is the total program size in pages, so it is multiplied by the
    // page size. If the file cannot be read, pages stays 0.
    std::ifstream statm("/proc/self/statm");
    rlim_t pages = 0;
    statm >> pages;
    return pages * static_cast<rlim_t>(sysconf(_SC_PAGESIZE));
}

TEST_F(EditorTest, DatabaseFileTooLargeForMemoryIsTreatedLikeAnyFailedLoad) {
    // A sparse file far larger than the memory the process may take: reading it runs out.
    const std::filesystem::path huge = (folder() + "Zemboria.cds").toStdString();
    // These are the four bytes that a saved database starts with, as the backup test below checks,
    // so the file does not differ from a real one at its very beginning.
    WriteFile(folder() + "Zemboria.cds", "\x96\x19\xE0\xBD");
    // Growing the file this way leaves a hole that reads as zeros, so 64 GiB of length takes up
    // hardly any disk space.
    std::filesystem::resize_file(huge, std::uintmax_t{64} << 30);
    rlimit saved{};
    ASSERT_EQ(getrlimit(RLIMIT_AS, &saved), 0);
    rlimit tight = saved;
    // RLIMIT_AS counts everything already mapped, so the 2 GiB of headroom is added to the present
    // use: with 1 GiB in use the limit becomes 3 GiB, far below the file's 64. A soft limit above
    // the hard one would be refused, hence the min. The hard limit stays as it was, so the old
    // soft limit can be put back without privileges.
    tight.rlim_cur = std::min(saved.rlim_max, AddressSpaceInUse() + (rlim_t{2} << 30));
    ASSERT_EQ(setrlimit(RLIMIT_AS, &tight), 0);
    Start();
    // The limit holds for the whole process, so it is lifted before the checks, which allocate
    // memory themselves, and before later tests run.
    setrlimit(RLIMIT_AS, &saved);

    EXPECT_EQ(dialogs.messages(), std::vector{kCreating});
    ASSERT_TRUE(cds().Active());
    EXPECT_EQ(cds().RecordCount(), 0);
    EXPECT_NE(cds().FindField(db::kPictureField), nullptr);
    EXPECT_EQ(std::filesystem::file_size(huge), std::uintmax_t{64} << 30) << "left untouched";
}

// An empty File value is kept rather than replaced by the default name. The file to load and save
// is then the folder itself, so loading fails at start and creating it fails on close.
TEST_F(EditorTest, EmptyFileKeyFailsToSaveAndKeepsWindowOpen) {
    WriteFile(settingsFile(), ("[Data]\nPath=" + folder() + "\nFile=\n").toUtf8());
    Start();
    EXPECT_EQ(form().DataFile, QString());
    EXPECT_EQ(dialogs.messages(), std::vector{kCreating});

    // close() returns false when the window refuses to close, so a failed save must leave the user
    // with the window and the data still open.
    EXPECT_FALSE(form().close());
    EXPECT_TRUE(form().isVisible());
    EXPECT_EQ(dialogs.messages().back(), ErrorBox("Cannot create file " + folder() + "."));
    // The settings were written before the save failed.
    profile::ProfileFile ini(settingsFile().toStdString());
    // The default "missing" tells a key that is absent from one that is present but empty.
    EXPECT_EQ(ini.ReadString("Data", "File", "missing"), "");
    EXPECT_EQ(ini.ReadInteger("Form", "Top", -1), 100);
}

TEST_F(EditorTest, ReadOnlySettingsFileKeepsWindowOpenAndSavesNothing) {
    // The settings file refuses to replace a file without write permission for any user, root
    // included, so the permission bits are an honest way to make the write fail here.
    WriteFile(settingsFile(), "[Form]\nTop=10\nLeft=20\n");
    QFile::setPermissions(settingsFile(), QFile::ReadOwner | QFile::ReadGroup | QFile::ReadOther);
    Start();
    EXPECT_EQ(form().pos(), QPoint(20, 10));
    // Moving the window gives closing a position that differs from the file, so the unchanged
    // content checked below shows that the write really failed.
    form().move(30, 40);

    // Settings are written before the database, and a failure there ends the closing, so no
    // database file may appear either.
    EXPECT_FALSE(form().close());
    EXPECT_TRUE(form().isVisible());
    EXPECT_EQ(dialogs.messages().back(), ErrorBox("Unable to write to " + settingsFile() + "."));
    EXPECT_EQ(ReadFile(settingsFile()), QByteArray("[Form]\nTop=10\nLeft=20\n"));
    EXPECT_FALSE(QFile::exists(folder() + "Zemboria.cds"));
}

TEST_F(EditorTest, ClosingWithClosedStoreWritesSettingsOnly) {
    Start();
    WriteFile(folder() + "bad.cds", "not a collection");
    // A failed load leaves the store closed, which is the state this test needs. Closing the
    // window then has no collection to save, and so must succeed without creating a database file.
    EXPECT_ANY_THROW(cds().LoadFromFile((folder() + "bad.cds").toStdString()));
    ASSERT_FALSE(cds().Active());
    form().move(150, 160);

    EXPECT_TRUE(form().close());
    profile::ProfileFile ini(settingsFile().toStdString());
    EXPECT_EQ(ini.ReadInteger("Form", "Top", -1), 160);
    EXPECT_EQ(ini.ReadInteger("Form", "Left", -1), 150);
    EXPECT_FALSE(QFile::exists(folder() + "Zemboria.cds"));
}

TEST_F(EditorTest, ExitWritesNothingAndNextStartHasOldState) {
    Start();
    // The first run closes normally to put both files on disk; their bytes are the reference for
    // the second run.
    ASSERT_TRUE(form().close());
    const QByteArray settings = ReadFile(settingsFile());
    const QByteArray data = ReadFile(folder() + "Zemboria.cds");
    program_.reset();

    Start();
    AddRecord(QStringLiteral("Praha"), false);
    form().move(300, 300);
    // Triggering Koniec1 takes another way out than close(): the new record and the new position
    // are both dropped, and the third start has to show the old state.
    form().ui.Koniec1->trigger();
    program_.reset();
    EXPECT_EQ(ReadFile(settingsFile()), settings);
    EXPECT_EQ(ReadFile(folder() + "Zemboria.cds"), data);

    Start();
    EXPECT_EQ(form().pos(), QPoint(100, 100));
    EXPECT_EQ(cds().RecordCount(), 0);
}

TEST_F(EditorTest, UnreadableDatabaseFileIsKeptAsBackupBeforeFirstSave) {
    WriteFile(folder() + "Zemboria.cds", "precious but unreadable");
    Start();
    EXPECT_EQ(dialogs.messages(), std::vector{kCreating});
    // Starting must not touch the unreadable file. It is set aside as .bak only when the first
    // save is about to replace it.
    EXPECT_EQ(ReadFile(folder() + "Zemboria.cds"), QByteArray("precious but unreadable"));
    AddRecord(QStringLiteral("Brno"), false);

    ASSERT_TRUE(form().close());
    EXPECT_EQ(ReadFile(folder() + "Zemboria.cds.bak"), QByteArray("precious but unreadable"));
    const QByteArray saved = ReadFile(folder() + "Zemboria.cds");
    EXPECT_TRUE(saved.startsWith("\x96\x19\xE0\xBD"));
    program_.reset();

    // Only the file that failed at start is backed up, and only once.
    Start();
    EXPECT_EQ(Keys(), QStringList({"Brno"}));
    // The database now loads, so this second save must make no backup. Otherwise the .bak file
    // would hold the Brno collection and the old content would be lost.
    ASSERT_TRUE(form().close());
    EXPECT_EQ(ReadFile(folder() + "Zemboria.cds.bak"), QByteArray("precious but unreadable"));
}

TEST_F(EditorTest, EngineThatCannotLoadEndsStartUpBeforeInitDB) {
    // In a fresh process: once any test has loaded MIDAS.DLL, the system finds it by name.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // No registration record and no MIDAS.DLL in the program folder.
    engine_ = std::make_unique<db::EngineLoader>((dir_.path() + "/registry").toStdString(),
                                                 (dir_.path() + "/nowhere").toStdString());
    // The death test runs in a new process with a fixture, and a folder, of its own: _Exit runs no
    // destructor, so the folder is removed first.
    EXPECT_EXIT(
        {
            int status = 5;
            try {
                // Start() is expected to throw. The exit code tells the outcomes apart: 5 if it
                // returned normally, 4 if it threw after a question had been asked, 3 if it threw
                // before any.
                Start();
            } catch (const std::exception& error) {
                // EXPECT_EXIT matches its pattern against what the child process writes to stderr,
                // so the error text has to be printed there.
                std::fprintf(stderr, "%s\n", error.what());
                // InitDB never ran, so nothing was asked.
                status = dialogs.questions().empty() ? 3 : 4;
            }
            dir_.remove();
            std::_Exit(status);
        },
        ::testing::ExitedWithCode(3), "Error loading MIDAS\\.DLL");
}

// Only the last extension of the file name gives way to .INI, so editor.1.bin becomes
// editor.1.INI, and a name without one just gets it added. The folder part keeps its trailing
// slash, so a file name can be appended directly, and is empty when the path has no slash.
TEST(SettingsFileName, FollowsTheProgramFileName) {
    const struct {
        const char* program;
        const char* settings;
        const char* folder;
    } cases[] = {
        {"/opt/z/zemboria", "/opt/z/zemboria.INI", "/opt/z/"},
        {"/opt/z/Zemboria.exe", "/opt/z/Zemboria.INI", "/opt/z/"},
        {"/opt/z.d/zemboria", "/opt/z.d/zemboria.INI", "/opt/z.d/"},  // a dot in the folder
        {"/opt/z/editor.1.bin", "/opt/z/editor.1.INI", "/opt/z/"},
        {"zemboria", "zemboria.INI", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.program);
        EXPECT_EQ(zemboria::SettingsFileFor(c.program), QString(c.settings));
        EXPECT_EQ(zemboria::FolderPart(c.program), QString(c.folder));
    }
}
