/*
 * Drives the Serverpath window against a registry kept in a temporary folder and checks what it
 * shows, writes and reports. On first activation the window puts the engine path registered under
 * the first of five keys into one label, and into the other the path it would register: MIDAS.DLL
 * beside the program file. A press of the button checks that this file is there and writes the
 * path to the five keys in order, up to the first failure. ScriptedDialogs records the message
 * boxes, so the tests can compare them with the ones they expect.
 */
#include <grp.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QApplication>
#include <QDir>
#include <QTest>
#include <memory>

#include "../registry/TempTree.h"
#include "forms/ApplicationTitle.h"
#include "forms/testing/ScriptedDialogs.h"
#include "registry/Registry.h"
#include "registry/ValueFile.h"
#include "ufrmServerpath.h"

using forms::Buttons;
using forms::Icon;
using forms::MessageRequest;
using registry::kEngineKeys;
using registry::Registry;

namespace {

const QString kNotRegistered =
    QStringLiteral("** midas.dll is nog niet geregistreerd op deze computer **");
// Where the keys lie on disk, in the order of kEngineKeys, so one index means the same key in
// both. A key is a folder, and its default value is the file %value in it.
const fs::path kKeyFolders[] = {
    "HKEY_CLASSES_ROOT/CLSID/{9E8D2FA1-591C-11D0-BF52-0020AF32BD64}/InProcServer32",
    "HKEY_CLASSES_ROOT/CLSID/{9E8D2FA3-591C-11D0-BF52-0020AF32BD64}/InProcServer32",
    "HKEY_CLASSES_ROOT/CLSID/{9E8D2FA5-591C-11D0-BF52-0020AF32BD64}/InProcServer32",
    "HKEY_CLASSES_ROOT/CLSID/{9E8D2FA7-591C-11D0-BF52-0020AF32BD64}/InProcServer32",
    "HKEY_CLASSES_ROOT/TypeLib/{83F57D68-CA9A-11D2-9088-00C04FA35CFA}/1.0/0/win32",
};

MessageRequest Told(const QString& text) {
    return {text, forms::ApplicationTitle(), Buttons::Ok, Icon::None};
}
MessageRequest ErrorBox(const QString& text) {
    return {text, forms::ApplicationTitle(), Buttons::Ok, Icon::Stop};
}

class ServerpathTest : public ::testing::Test {
  protected:
    // Puts an engine file beside the program but makes no registry folder, so its absence at the
    // end of a test tells that nothing was written.
    void SetUp() override {
        fs::create_directories(bin);
        // The literal is in two parts because \x7f would otherwise take the E after it as a
        // further hex digit.
        WriteFile(bin / "MIDAS.DLL",
                  "\x7f"
                  "ELF engine");
    }

    // The labels are filled on activation, so they must not be read before the window is active.
    // EXPECT is used because a function that returns a value cannot use the ASSERT macros.
    TfrmServerpath& Open() {
        window = std::make_unique<TfrmServerpath>(dialogs, root, [this] { return programFile; });
        window->show();
        window->activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(window.get()));
        return *window;
    }
    void Press() { window->ui.btnCorrigeerMidasRegistrySettings->click(); }
    // Opens the registry anew and so reads what is on disk. A missing value comes back as an empty
    // string; key runs from 0 to 4.
    std::string Value(int key) const { return Registry(root).ReadDefaultValue(kEngineKeys[key]); }
    QString Label1() const { return window->ui.lblHuidigeRegistratie->text(); }
    QString Label2() const { return window->ui.lblToekomstigeRegistratie->text(); }

    // The paths below are made from tree, so it has to stay ahead of them. Members are destroyed
    // in reverse order: the window goes before the dialogs and the tree.
    TempTree tree;
    fs::path root = tree.path() / "registry";
    fs::path bin = tree.path() / "program folder";
    QString programFile = QString::fromStdString((bin / "serverpath").string());
    QString enginePath = QString::fromStdString((bin / "MIDAS.DLL").string());
    forms::ScriptedDialogs dialogs;
    std::unique_ptr<TfrmServerpath> window;
};

// Only the last part of the path is replaced. A program in the root folder gives /MIDAS.DLL with a
// single slash, and dots or blanks in folder names change nothing.
TEST(EnginePath, FolderOfTheProgramFileThenMidasDllInCapitals) {
    const struct {
        const char* programFile;
        const char* enginePath;
    } cases[] = {{"/opt/zemboria/serverpath", "/opt/zemboria/MIDAS.DLL"},
                 {"/serverpath", "/MIDAS.DLL"},
                 {"/a.b/c d/Serverpath.exe", "/a.b/c d/MIDAS.DLL"},
                 {"/opt/Čeština/serverpath", "/opt/Čeština/MIDAS.DLL"}};
    for (const auto& c : cases)
        EXPECT_EQ(TfrmServerpath::EnginePathFor(QString::fromUtf8(c.programFile)),
                  QString::fromUtf8(c.enginePath));
}

TEST_F(ServerpathTest, WindowIsLaidOutAsDesigned) {
    Open();
    EXPECT_EQ(window->objectName(), QStringLiteral("frmServerpath"));
    EXPECT_EQ(window->windowTitle(), QStringLiteral("Serverpath   (versie16 mei 2003)"));
    EXPECT_EQ(window->font().pixelSize(), 11);
    // A null text is not compared in the loop: two labels depend on the registry, and the button's
    // text is checked further down.
    const struct {
        QWidget* control;
        QPoint at;
        const char* text;
    } controls[] = {
        {window->ui.Label1, {32, 8}, "Op dit moment verwijst de registratie naar:"},
        {window->ui.lblHuidigeRegistratie, {32, 26}, nullptr},
        {window->ui.Label2, {32, 53}, "Dit zal worden gewijzigd in:"},
        {window->ui.lblToekomstigeRegistratie, {32, 69}, nullptr},
        {window->ui.btnCorrigeerMidasRegistrySettings, {32, 93}, nullptr},
    };
    for (const auto& c : controls) {
        EXPECT_EQ(c.control->pos(), c.at) << c.control->objectName().toStdString();
        if (auto* label = qobject_cast<QLabel*>(c.control)) {
            EXPECT_EQ(label->focusPolicy(), Qt::NoFocus);
            EXPECT_GE(label->width(), label->sizeHint().width()) << "the label fits its text";
            if (c.text) {
                EXPECT_EQ(label->text(), QString::fromUtf8(c.text));
            }
        }
    }
    EXPECT_EQ(window->ui.btnCorrigeerMidasRegistrySettings->size(), QSize(145, 25));
    EXPECT_EQ(window->ui.btnCorrigeerMidasRegistrySettings->text(),
              QStringLiteral("Start Serverpath"));
    EXPECT_EQ(QApplication::focusWidget(), window->ui.btnCorrigeerMidasRegistrySettings);
}

// An empty value, a key without a value and a path under the second key only all count as not
// registered. A value that cannot be read as text ends in an error box; the first label is then
// empty and the second still shows its design text, which is its own name.
TEST_F(ServerpathTest, FirstActivationFillsTheLabels) {
    using namespace std::string_literals;
    const struct {
        const char* name;
        std::function<void(const Registry&)> prepare;
        QString label1;
        QString label2;  // empty: the engine path
        std::vector<MessageRequest> shown;
    } cases[] = {
        {"no registration", [](const Registry&) {}, kNotRegistered, {}, {}},
        {"empty value",
         [](const Registry& r) { r.WriteDefaultValue(kEngineKeys[0], ""); },
         kNotRegistered,
         {},
         {}},
        {"key without value",
         [](const Registry& r) { r.CreateKey(kEngineKeys[0]); },
         kNotRegistered,
         {},
         {}},
        {"only key 2",
         [](const Registry& r) { r.WriteDefaultValue(kEngineKeys[1], "/x/MIDAS.DLL"); },
         kNotRegistered,
         {},
         {}},
        {"registered path",
         [](const Registry& r) { r.WriteDefaultValue(kEngineKeys[0], "/old place/midas.dll"); },
         QStringLiteral("/old place/midas.dll"),
         {},
         {}},
        {"value of another type",
         [](const Registry& r) {
             // The s suffix keeps all four bytes; taken as a plain C string, the value would end
             // at the first zero, after one byte.
             r.WriteDefaultValueRaw(kEngineKeys[0], registry::ValueType::DWord, "\1\0\0\0"s);
         },
         QString(),
         QStringLiteral("lblToekomstigeRegistratie"),
         {ErrorBox(QStringLiteral("Invalid data type for ''"))}},
        {"unreadable value",
         [this](const Registry& r) {
             r.CreateKey(kEngineKeys[0]);
             WriteFile(root / kKeyFolders[0] / "%value", "garbage");
         },
         QString(),
         QStringLiteral("lblToekomstigeRegistratie"),
         {ErrorBox(QStringLiteral("Failed to get data for ''"))}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        fs::remove_all(root);
        c.prepare(Registry(root));
        forms::ScriptedDialogs shown;
        window = std::make_unique<TfrmServerpath>(shown, root, [this] { return programFile; });
        window->show();
        window->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
        EXPECT_EQ(Label1(), c.label1);
        EXPECT_EQ(Label2(), c.label2.isEmpty() ? enginePath : c.label2);
        EXPECT_EQ(shown.messages(), c.shown);
        // The window belongs to the fixture and would outlive shown, which ends with this round of
        // the loop.
        window.reset();
    }
}

TEST_F(ServerpathTest, LaterActivationsDoNotReadAgain) {
    Registry(root).WriteDefaultValue(kEngineKeys[0], "/first/MIDAS.DLL");
    Open();
    // Changed while the window is open: if a later activation read the registry again, the label
    // would show this path.
    Registry(root).WriteDefaultValue(kEngineKeys[0], "/second/MIDAS.DLL");
    QWidget other;
    other.show();
    other.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&other));
    window->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
    Press();  // a message box closes and the window is active again
    QApplication::processEvents();
    EXPECT_EQ(Label1(), QStringLiteral("/first/MIDAS.DLL"));
}

TEST_F(ServerpathTest, RepairWritesAllFiveKeysAndReportsTwiceWhenPressedTwice) {
    Registry(root).WriteDefaultValue(kEngineKeys[0], "/old/MIDAS.DLL");
    Open();
    Press();
    for (int key = 0; key < 5; ++key) EXPECT_EQ(Value(key), enginePath.toStdString()) << key;
    // The last key's file tells that the second press went through to the end. A replaced file has
    // another inode number and an untouched one keeps its own, so the check relies on a write
    // putting a new file in place of the old one.
    struct stat first {};
    ASSERT_EQ(stat((root / kKeyFolders[4] / "%value").c_str(), &first), 0);
    Press();
    struct stat second {};
    ASSERT_EQ(stat((root / kKeyFolders[4] / "%value").c_str(), &second), 0);
    EXPECT_NE(first.st_ino, second.st_ino) << "a value that holds the path is written again";
    const MessageRequest success = Told(QStringLiteral("Registry-settings aangepast.\r\n"
                                                       "MIDAS.DLL wordt nu gezocht in: ") +
                                        enginePath);
    EXPECT_EQ(dialogs.messages(), std::vector({success, success}));
    EXPECT_EQ(Label1(), QStringLiteral("/old/MIDAS.DLL")) << "the labels keep the state at start";
    EXPECT_EQ(Label2(), enginePath);
}

TEST_F(ServerpathTest, EnterAndSpacePressTheButton) {
    Open();
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Space);
    EXPECT_EQ(dialogs.messages().size(), 2u);
    EXPECT_EQ(Value(0), enginePath.toStdString());
}

// The cases share one folder and build on each other: the second finds the file already gone,
// which fs::remove accepts, and the third clears away the folder that the second made.
TEST_F(ServerpathTest, MissingEngineFileLeavesTheRegistryUntouched) {
    const struct {
        const char* name;
        std::function<void()> prepare;
    } cases[] = {
        {"no file", [this] { fs::remove(bin / "MIDAS.DLL"); }},
        {"a folder of that name",
         [this] {
             fs::remove(bin / "MIDAS.DLL");
             fs::create_directory(bin / "MIDAS.DLL");
         }},
        {"only a differently cased file",
         [this] {
             fs::remove_all(bin / "MIDAS.DLL");
             WriteFile(bin / "midas.dll", "engine");
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        c.prepare();
        forms::ScriptedDialogs shown;
        TfrmServerpath tool(shown, root, [this] { return programFile; });
        tool.FormActivate(&tool);
        EXPECT_EQ(tool.ui.lblToekomstigeRegistratie->text(), enginePath);
        tool.ui.btnCorrigeerMidasRegistrySettings->click();
        EXPECT_EQ(shown.messages(),
                  std::vector{Told(QStringLiteral("Kan bestand niet vinden: ") + enginePath)});
        // Not even the registry's own folder may appear: neither the reading on activation nor the
        // refused press creates it.
        EXPECT_FALSE(fs::exists(root));
    }
}

// When the program's own name cannot be had, the engine path is a bare name. A MIDAS.DLL in the
// current folder must not make it pass: registered, it would be found from no folder.
TEST_F(ServerpathTest, ABareEngineNameIsNeverRegistered) {
    const QString before = QDir::currentPath();
    ASSERT_TRUE(QDir::setCurrent(QString::fromStdString(bin.string())));
    forms::ScriptedDialogs shown;
    TfrmServerpath tool(shown, root, [] { return QString(); });
    tool.FormActivate(&tool);
    tool.ui.btnCorrigeerMidasRegistrySettings->click();
    // Put back before the checks, as the current folder is shared by the whole process and this
    // one belongs to the test's tree.
    QDir::setCurrent(before);
    EXPECT_EQ(shown.messages(),
              std::vector{Told(QStringLiteral("Kan bestand niet vinden: MIDAS.DLL"))});
    EXPECT_FALSE(fs::exists(root));
}

TEST_F(ServerpathTest, RefusalAtKey3EndsInTheErrorBoxWithEarlierKeysWritten) {
    // A plain file stands where the third key's folder should be, so no folder can be created
    // below it.
    WriteFile(root / "HKEY_CLASSES_ROOT/CLSID/{9E8D2FA5-591C-11D0-BF52-0020AF32BD64}", "blocks");
    Open();
    Press();
    EXPECT_EQ(dialogs.messages(),
              std::vector{ErrorBox(QStringLiteral("Failed to create key "
                                                  "CLSID\\{9E8D2FA5-591C-11D0-BF52-0020AF32BD64}"
                                                  "\\InProcServer32."))});
    // Nothing is rolled back and nothing is written after the failure: the first two keys keep the
    // new path, the last two have no value.
    EXPECT_EQ(Value(0), enginePath.toStdString());
    EXPECT_EQ(Value(1), enginePath.toStdString());
    EXPECT_EQ(Value(3), "");
    EXPECT_EQ(Value(4), "");
}

TEST_F(ServerpathTest, ReadOnlyRegistryShowsNotRegisteredAndCannotCreateTheKey) {
    // Permission bits do not stop root, so a root test run drops to the unprivileged account
    // 65534 in a child process; either way the tree itself has no write permission.
    Registry(root).WriteDefaultValue(kEngineKeys[0], enginePath.toStdString());
    TempTree::SetWritable(root, false);
    // A process that has given up root cannot get it back, so the child does it and the other
    // tests keep their rights.
    const pid_t child = fork();
    if (child == 0) {
        // The groups go first and the user last: once the user id has changed, the process may no
        // longer change its groups. Exit code 99 tells of a failed drop.
        if (geteuid() == 0 &&
            (setgroups(0, nullptr) != 0 || setgid(65534) != 0 || setuid(65534) != 0))
            _exit(99);
        int failures = 0;
        {
            forms::ScriptedDialogs shown;
            TfrmServerpath tool(shown, root, [this] { return programFile; });
            tool.FormActivate(&tool);
            // The first key does hold the engine path, but in a registry without write permission
            // it counts as not registered.
            if (tool.ui.lblHuidigeRegistratie->text() != kNotRegistered) {
                fprintf(stderr, "label: %s\n", qPrintable(tool.ui.lblHuidigeRegistratie->text()));
                ++failures;
            }
            tool.ui.btnCorrigeerMidasRegistrySettings->click();
            const std::vector expected{
                Told(QStringLiteral("Kan geen nieuwe registry-key aanmaken.")),
                Told(QStringLiteral("Onbekende fout bij het opslaan van de wijziging."))};
            if (shown.messages() != expected) {
                for (const MessageRequest& m : shown.messages())
                    fprintf(stderr, "message: %s\n", qPrintable(m.text));
                ++failures;
            }
        }
        // Leaves at once, so the child does not go on with the remaining tests. The code carries
        // the result to the parent, which cannot see failures noted in the child: 0 for success, 1
        // or 2 for the checks above, 50 more if a GoogleTest check failed.
        _exit(failures + (::testing::Test::HasFailure() ? 50 : 0));
    }
    int status = -1;
    waitpid(child, &status, 0);
    // Comes before the ASSERT, which could leave the function with the tree still read-only.
    TempTree::SetWritable(root, true);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
    EXPECT_EQ(Value(0), enginePath.toStdString());
    EXPECT_EQ(Value(1), "") << "nothing was written";
}

}  // namespace
