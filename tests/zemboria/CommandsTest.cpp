// The record commands of the main window: Add, Change, Delete, Empty, and the banner.
#include <QApplication>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QDesktopServices>
#include <QFile>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QUrl>

#include "EditorFixture.h"
#include "db/BuiltInSchema.h"

namespace {

// Has only an OK button, so the tests that expect it set no answer beforehand.
const forms::MessageRequest kEqualKeys{QStringLiteral("!!! CHYBA, klíče nesmí být stejné !!!"),
                                       QStringLiteral("CHYBA"), forms::Buttons::Ok,
                                       forms::Icon::None};
// This question and the next can be refused, so a test picks the button with AnswerMessage before
// it triggers the command.
const forms::MessageRequest kDeleteQuestion{QStringLiteral("Opravdu chceš smazat tenhle záznam ?"),
                                            QStringLiteral("Mazanie"), forms::Buttons::OkCancel,
                                            forms::Icon::None};
const forms::MessageRequest kEmptyQuestion{
    QStringLiteral("Opravdu chceš vyprázdnit celou databázi ?"), QStringLiteral("Varovanie"),
    forms::Buttons::OkCancel, forms::Icon::None};

// The ways out of the editor dialog, and whether each counts as OK.
struct WayOut {
    const char* name;
    // Runs as the last step inside the open dialog and has to end it.
    std::function<void(TDetail&)> leave;
    // True if the typed key must end up in the collection, false if the edit must be dropped.
    bool ok;
};

// Enter and Esc are sent to the key field, where the user types, to show that the dialog reacts to
// them from there. Both the Add and the Change test run through the whole table.
const WayOut kWaysOut[] = {
    {"Potvrď", [](TDetail& d) { QTest::mouseClick(d.ui.BitBtn1, Qt::LeftButton); }, true},
    {"Enter in the key", [](TDetail& d) { QTest::keyClick(d.ui.DBEdit1, Qt::Key_Return); }, true},
    {"Zruš", [](TDetail& d) { QTest::mouseClick(d.ui.BitBtn2, Qt::LeftButton); }, false},
    {"Esc", [](TDetail& d) { QTest::keyClick(d.ui.DBEdit1, Qt::Key_Escape); }, false},
    {"close box", [](TDetail& d) { d.close(); }, false},
};

// Selecting everything first makes the typed text replace the present key; otherwise "alfa" could
// end up joined to "beta".
void TypeKey(TDetail& d, const QString& text) {
    d.ui.DBEdit1->selectAll();
    EditorTest::Type(d.ui.DBEdit1, text);
}

}  // namespace

// Starts the program before each test. The banner test uses EditorTest directly because it must
// write the settings file before the start.
class CommandsTest : public EditorTest {
  protected:
    void SetUp() override { Start(); }
    // The tests read this line to tell whether a command refreshed the window.
    QString status() const { return program_->Form1->ui.Label1->text(); }
};

TEST_F(CommandsTest, AddTakesTheKeyOnlyOnOk) {
    for (const WayOut& way : kWaysOut) {
        SCOPED_TRACE(way.name);
        // A way that counts as OK leaves a record behind. Without emptying, the next one would add
        // an equal key and be refused.
        cds().EmptyDataSet();
        InDetail([&] { QTest::mouseClick(form().ui.BtnPridaj, Qt::LeftButton); },
                 [&](TDetail& d) {
                     EXPECT_EQ(d.ui.DBEdit1->text(), QString());
                     EXPECT_EQ(d.focusWidget(), d.ui.DBEdit1);
                     // The new record is already open in the store while the dialog shows, so
                     // leaving without OK has to abandon it to get back to Browse.
                     EXPECT_EQ(cds().State(), db::DataSetState::Insert);
                     TypeKey(d, QStringLiteral("Žluťoučký kůň"));
                     way.leave(d);
                 });
        EXPECT_EQ(cds().State(), db::DataSetState::Browse);
        EXPECT_EQ(Keys(), way.ok ? QStringList({QStringLiteral("Žluťoučký kůň")}) : QStringList());
        EXPECT_EQ(status(), QStringLiteral("Zemboria.cds; Počet záznamů: %1").arg(way.ok ? 1 : 0));
        // Change becomes available only once there is a record to change.
        EXPECT_EQ(form().ui.BtnZmen->isEnabled(), way.ok);
    }
}

TEST_F(CommandsTest, ChangeKeepsTheOldKeyUnlessOk) {
    AddRecord("b", false);
    for (const WayOut& way : kWaysOut) {
        SCOPED_TRACE(way.name);
        // Read again in each round because the ways that count as OK alter the key: "b" becomes
        // "bx", then "bxx", and the three cancelling ways leave "bxx".
        const QString before = CurrentKey();
        const QString after = before + "x";
        InDetail([&] { form().ZmenZaznam(); },
                 [&](TDetail& d) {
                     EXPECT_EQ(d.ui.DBEdit1->text(), before);
                     EXPECT_EQ(cds().State(), db::DataSetState::Edit);
                     TypeKey(d, after);
                     way.leave(d);
                 });
        EXPECT_EQ(cds().State(), db::DataSetState::Browse);
        EXPECT_EQ(Keys(), QStringList({way.ok ? after : before}));
    }
}

TEST_F(CommandsTest, EqualKeysAreRefusedOnAddAndChange) {
    AddRecord("alfa", false);
    AddRecord("beta", false);
    InDetail([&] { form().Pridaj_zaznam(); },
             [&](TDetail& d) {
                 TypeKey(d, "alfa");
                 QTest::mouseClick(d.ui.BitBtn1, Qt::LeftButton);
             });
    EXPECT_EQ(dialogs.messages().back(), kEqualKeys);
    EXPECT_EQ(Keys(), QStringList({"alfa", "beta"}));
    // AddRecord does not update the status line, so the 2 shows that the command refreshed the
    // window although the key was refused.
    EXPECT_EQ(status(), QStringLiteral("Zemboria.cds; Počet záznamů: 2"));

    // Keys that differ only in letter case are different keys.
    InDetail([&] { form().Pridaj_zaznam(); },
             [&](TDetail& d) {
                 TypeKey(d, "ALFA");
                 QTest::mouseClick(d.ui.BitBtn1, Qt::LeftButton);
             });
    EXPECT_EQ(Keys().size(), 3);

    // Adding "ALFA" may have moved the current record, so the one to change is chosen explicitly.
    ASSERT_TRUE(cds().Locate(db::kKeyField, "beta", {}));
    // The earlier refusal left the same message at the end of the list. Only the grown count
    // proves that this change was refused with a message of its own.
    const std::size_t asked = dialogs.messages().size();
    InDetail([&] { form().ZmenZaznam(); },
             [&](TDetail& d) {
                 TypeKey(d, "alfa");
                 QTest::mouseClick(d.ui.BitBtn1, Qt::LeftButton);
             });
    ASSERT_EQ(dialogs.messages().size(), asked + 1);
    EXPECT_EQ(dialogs.messages().back(), kEqualKeys);
    // The refused change is undone completely: the old key stays and no edit is left open.
    EXPECT_EQ(CurrentKey(), QStringLiteral("beta"));
    EXPECT_EQ(cds().State(), db::DataSetState::Browse);
}

TEST_F(CommandsTest, ChangeOnEmptyCollectionAddsARecord) {
    // The grid receives its mouse events through its viewport, so the double click goes there.
    // With no record to edit, the command must open an insert instead.
    InDetail([&] { QTest::mouseDClick(form().ui.DBGrid1->viewport(), Qt::LeftButton); },
             [&](TDetail& d) {
                 EXPECT_EQ(cds().State(), db::DataSetState::Insert);
                 TypeKey(d, "nový");
                 QTest::mouseClick(d.ui.BitBtn1, Qt::LeftButton);
             });
    EXPECT_EQ(Keys(), QStringList({QStringLiteral("nový")}));
}

TEST_F(CommandsTest, DeleteAsksAndRefreshesWhateverTheAnswer) {
    AddRecord("a", false);
    AddRecord("b", false);
    // The status line does not know of the records added behind its back until a refresh.
    ASSERT_EQ(status(), QStringLiteral("Zemboria.cds; Počet záznamů: 0"));
    dialogs.AnswerMessage(forms::mrCancel);
    // A disabled button ignores clicks, and the window has not yet refreshed to learn of the two
    // records, so the button is enabled by hand.
    form().ui.BtnZmaz->setEnabled(true);
    QTest::mouseClick(form().ui.BtnZmaz, Qt::LeftButton);
    EXPECT_EQ(dialogs.messages().back(), kDeleteQuestion);
    EXPECT_EQ(Keys(), QStringList({"a", "b"}));
    // The count goes from 0 to 2 although the answer was Cancel, so the refresh does not depend on
    // a deletion.
    EXPECT_EQ(status(), QStringLiteral("Zemboria.cds; Počet záznamů: 2"));

    ASSERT_TRUE(cds().Locate(db::kKeyField, "a", {}));
    dialogs.AnswerMessage(forms::mrOk);
    form().ZmazZaznam();
    EXPECT_EQ(Keys(), QStringList({"b"}));
    // The record after the deleted one becomes the current one.
    EXPECT_EQ(CurrentKey(), "b");
    EXPECT_EQ(status(), QStringLiteral("Zemboria.cds; Počet záznamů: 1"));
}

TEST_F(CommandsTest, DeleteOnEmptyCollectionShowsTheStoreError) {
    // The question comes first even with nothing to delete; the OK lets the command go on to the
    // store, which then fails.
    dialogs.AnswerMessage(forms::mrOk);
    form().ui.BtnZmaz->setEnabled(true);
    QTest::mouseClick(form().ui.BtnZmaz, Qt::LeftButton);
    // The store's error is shown in a message box with its component name in front, not thrown out
    // of the click.
    EXPECT_EQ(dialogs.messages().back().text,
              QStringLiteral("cdsZB: Cannot perform this operation on an empty dataset."));
    EXPECT_EQ(dialogs.messages().back().icon, forms::Icon::Stop);
}

TEST_F(CommandsTest, EmptyOnlyOnOkAndThenSavesTheEmptyCollection) {
    AddRecord("a", false);
    AddRecord("b", false);
    dialogs.AnswerMessage(forms::mrCancel);
    form().VyprazdniDB();
    EXPECT_EQ(dialogs.messages().back(), kEmptyQuestion);
    EXPECT_EQ(Keys().size(), 2);
    EXPECT_EQ(status(), QStringLiteral("Zemboria.cds; Počet záznamů: 0")) << "no refresh on Cancel";
    // Cancel must not write a file either. This also shows that the file compared below comes from
    // the confirmed command.
    EXPECT_FALSE(QFile::exists(folder() + "Zemboria.cds"));

    dialogs.AnswerMessage(forms::mrOk);
    form().ui.BtnVyprazdniDB->setEnabled(true);
    QTest::mouseClick(form().ui.BtnVyprazdniDB, Qt::LeftButton);
    EXPECT_EQ(cds().RecordCount(), 0);
    EXPECT_EQ(status(), QStringLiteral("Zemboria.cds; Počet záznamů: 0"));
    EXPECT_FALSE(form().ui.BtnVyprazdniDB->isEnabled());
    // The file must match the built-in empty collection byte for byte, without any separate save
    // command.
    EXPECT_EQ(ReadFile(folder() + "Zemboria.cds").toStdString(), db::BuiltInEmptyPacket());
}

TEST_F(CommandsTest, AddAndChangeOnClosedStoreShowTheStoreErrorWithoutTheDialog) {
    cds().Close();
    // Closing the store keeps a snapshot; a failed load replaces it by unreadable content.
    WriteFile(folder() + "bad.cds", "x");
    // The load has to fail: it is what leaves the store closed with nothing to reopen from.
    EXPECT_ANY_THROW(cds().LoadFromFile((folder() + "bad.cds").toStdString()));
    for (QPushButton* button : {form().ui.BtnPridaj, form().ui.BtnZmen}) {
        SCOPED_TRACE(button->text().toStdString());
        const std::size_t asked = dialogs.messages().size();
        // Enabled by hand so that the click reaches the command whatever state the window gave the
        // button.
        button->setEnabled(true);
        QTest::mouseClick(button, Qt::LeftButton);
        EXPECT_FALSE(detail().isVisible());
        // Exactly one message for each click: the error must not be followed by a second one from
        // a dialog that never opened.
        ASSERT_EQ(dialogs.messages().size(), asked + 1);
        EXPECT_EQ(dialogs.messages().back().text,
                  QStringLiteral("cdsZB: Cannot perform this operation on a closed dataset."));
    }
}

TEST_F(CommandsTest, CtrlDeleteInTheKeyListAsksThroughTheWindowsDialogs) {
    AddRecord("a", false);
    AddRecord("b", false);
    ASSERT_TRUE(cds().Locate(db::kKeyField, "a", {}));
    dialogs.AnswerMessage(forms::mrCancel);
    // The key press goes to the grid, which asks its own question, checked at the end, and not the
    // one of the Delete button. Its answer still comes from the same dialogs object.
    QTest::keyClick(form().ui.DBGrid1, Qt::Key_Delete, Qt::ControlModifier);
    EXPECT_EQ(Keys(), QStringList({"a", "b"}));
    dialogs.AnswerMessage(forms::mrOk);
    QTest::keyClick(form().ui.DBGrid1, Qt::Key_Delete, Qt::ControlModifier);
    EXPECT_EQ(Keys(), QStringList({"b"}));
    ASSERT_FALSE(dialogs.messages().empty());
    EXPECT_EQ(dialogs.messages().back().text, QStringLiteral("Delete record?"));
    EXPECT_EQ(dialogs.messages().back().caption, QStringLiteral("Confirm"));
}

// Stands in for the mail program. QDesktopServices calls the handler by its slot name, so the
// class needs Q_OBJECT and the moc include at the end of the file.
class MailCatcher : public QObject {
    Q_OBJECT
  public:
    QList<QUrl> urls;
  public slots:
    void open(const QUrl& url) { urls << url; }
};

// The contact address is read from the settings file at start and never written back.
TEST_F(EditorTest, BannerMailtoLinkComesFromTheSettingsFile) {
    // Section and key names match in either letter case, and spaces around the value are dropped.
    // The prefix "mailto:" is added unless the value already has it, even in front of an http
    // address.
    const struct {
        const char* settings;
        const char* link;
    } cases[] = {
        {"", "mailto:"},
        {"[Contact]\nMail=\n", "mailto:"},
        {"[Contact]\nMail=autor@zemboria.sk\n", "mailto:autor@zemboria.sk"},
        {"[contact]\n mail = mailto:Autor@Zemboria.sk \n", "mailto:Autor@Zemboria.sk"},
        {"[Contact]\nMail=http://zemboria.sk/\n", "mailto:http://zemboria.sk/"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.settings);
        QFile::remove(settingsFile());
        // An empty row leaves no settings file at all. The file has to be in place before Start,
        // which reads it.
        if (*c.settings) WriteFile(settingsFile(), c.settings);
        Start();
        MailCatcher catcher;
        QDesktopServices::setUrlHandler("mailto", &catcher, "open");
        QTest::mouseClick(form().ui.Image1, Qt::LeftButton);
        // The handler is registered for the whole process and points to a local object, so it is
        // removed before that object goes away.
        QDesktopServices::unsetUrlHandler("mailto");
        ASSERT_EQ(catcher.urls.size(), 1);
        EXPECT_EQ(catcher.urls[0].toString().toStdString(), c.link);

        // The form is closed before the file is read, so that anything saved on the way out is
        // seen.
        ASSERT_TRUE(form().close());
        const QByteArray written = ReadFile(settingsFile());
        // The section may be present only if the row itself wrote it. Leaving out the first letter
        // lets "ontact" match both spellings used in the rows.
        EXPECT_EQ(written.toLower().contains("[contact]"),
                  QByteArray(c.settings).contains("ontact"))
            << "the address is never written back";
        // Ends this run of the program before the next row starts another.
        program_.reset();
    }
}

TEST_F(CommandsTest, DescriptionViewHasNoPopUpMenu) {
    AddRecord("popis", false, "{\\rtf1 text}");
    QWidget* view = form().ui.DBRichEdit1->viewport();
    const QPoint at(20, 10);
    bool opened = false;
    // A menu that opens runs its own loop, in which this closes it again.
    QTimer::singleShot(0, [&] {
        QWidget* popup = QApplication::activePopupWidget();
        opened = popup != nullptr;
        if (popup) popup->close();
    });
    QContextMenuEvent event(QContextMenuEvent::Mouse, at, view->mapToGlobal(at));
    // sendEvent returns only after the event is handled, so a menu with its own loop would hold it
    // here until the timer closes the menu.
    QCoreApplication::sendEvent(view, &event);
    // If no menu opened, the timer fires here, while the local variables it refers to still exist.
    QCoreApplication::processEvents();
    EXPECT_FALSE(opened) << "a right click opened a menu";

    // Selecting and Ctrl+C still copy the text.
    form().ui.DBRichEdit1->selectAll();
    // Cleared so that the text found afterwards can only come from this Ctrl+C.
    QApplication::clipboard()->clear();
    QTest::keyClick(form().ui.DBRichEdit1, Qt::Key_C, Qt::ControlModifier);
    EXPECT_EQ(QApplication::clipboard()->text(), QStringLiteral("text"));
}

#include "CommandsTest.moc"
