// The About box and the help window: layout, the keys that close them (and Esc, which does not),
// the help file read once at start-up from the current folder, and its errors during start-up.
#include <sys/stat.h>

#include <QDir>
#include <QScreen>
#include <QScrollBar>
#include <QTest>
#include <QTextBlock>
#include <QTimer>

#include "EditorFixture.h"
#include "forms/ApplicationTitle.h"

namespace {

// Checks the About box and the help window, either inside an editor started through the fixture or
// on a TForm4 built alone with scripted dialogs. The help file must be in place before Start or
// before TForm4 is constructed, since its text is loaded then and not when the window is shown.
// Checks on an open dialog go through InModal, which queues them to run inside the dialog's own
// event loop, and keys are sent by Press to the widget with the focus. Message boxes are recorded
// instead of answered by hand, and compared with complete expected requests such as those ErrorBox
// builds.
forms::MessageRequest ErrorBox(const QString& text) {
    return {text, forms::ApplicationTitle(), forms::Buttons::Ok, forms::Icon::Stop};
}

// Records, with each message box, whether any window of the program was on screen.
class WatchingDialogs : public forms::ScriptedDialogs {
  public:
    // The windows are sampled before the request goes to the base class, so the entry describes
    // the screen at the moment the box was asked for.
    int ShowMessage(QWidget* owner, const forms::MessageRequest& request) override {
        bool shown = false;
        for (QWidget* window : QApplication::topLevelWidgets()) shown |= window->isVisible();
        windowShown.push_back(shown);
        return ScriptedDialogs::ShowMessage(owner, request);
    }
    // One entry for each box, in the order shown, so entry i belongs to message i; true when at
    // least one top-level widget was visible.
    std::vector<bool> windowShown;
};

// Sends a key to whatever has the keyboard focus in `window`.
void Press(QWidget& window, Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
    // QWidget::focusWidget() remembers the child last given the focus even when the window is not
    // the active one, so the tests do not depend on a window manager. Without such a child the
    // window itself gets the key.
    QWidget* target = window.focusWidget() != nullptr ? window.focusWidget() : &window;
    QTest::keyClick(target, key, modifiers);
}

}  // namespace

class HelpAboutTest : public EditorTest {
  protected:
    // Runs `action` while `dialog` is open modally through `start`; fails the test when the
    // dialog does not open, and closes it when `action` leaves it open.
    void InModal(QDialog& dialog, const std::function<void()>& start,
                 const std::function<void()>& action) {
        bool shown = false;
        // Queued before start() because that call blocks: the zero timer fires once the dialog's
        // event loop runs. The lambda uses locals of this call by reference, so start() has to run
        // an event loop before it returns.
        QTimer::singleShot(0, [&] {
            shown = dialog.isVisible();
            if (shown) action();
            // Ends the nested loop if the action left the dialog open; otherwise start() would
            // never return and the test would hang. This also covers an ASSERT failing inside the
            // action, which leaves only the action and not the test.
            if (dialog.isVisible()) dialog.done(forms::mrCancel);
        });
        start();
        EXPECT_TRUE(shown) << dialog.windowTitle().toStdString() << " was not shown";
    }

    QString HelpText() { return form4().ui.RichEdit1->toPlainText(); }
};

TEST_F(HelpAboutTest, BothWindowsExistHiddenAfterStartUpAndTheHelpTextIsLoaded) {
    Start();
    EXPECT_FALSE(aboutBox().isVisible());
    EXPECT_FALSE(form4().isVisible());
    // As children of the main form, neither window can outlive it.
    EXPECT_EQ(aboutBox().parentWidget(), &form());
    EXPECT_EQ(form4().parentWidget(), &form());
    // The shipped help text, read as RTF: its title is bold and larger than the body.
    const QTextDocument& doc = *form4().ui.RichEdit1->document();
    const QTextBlock title = doc.firstBlock();
    EXPECT_EQ(title.text(), QStringLiteral("Zemboria – datab editor"));
    // Bold on the first run of text shows that the file was interpreted as RTF and not loaded as
    // its raw source.
    EXPECT_EQ(title.begin().fragment().charFormat().fontWeight(), QFont::Bold);
    for (const char* command : {"Přidej", "Otevři", "Ulož jako", "Najdi :", "Hledej",
                                "Tisk seznamu klíčů", "Nastavení tiskárny", "Konec"})
        EXPECT_TRUE(HelpText().contains(QString::fromUtf8(command))) << command;
    // What the user must know beyond the commands: the report's cancel button by its caption, the
    // keys of the key list and of the preview, the contact setting, where an installed copy keeps
    // its files, and the repair of an engine registration left by another copy.
    for (const char* topic :
         {"tlačítkem Zrušit", "Ctrl+Tab", "Ctrl+Home a Ctrl+End přejdou na první",
          "[Contact], klíč Mail", "~/.config/zemboria/zemboria.INI",
          "~/.local/share/zemboria/Zemboria.cds", "„Error loading MIDAS.DLL“",
          "spusťte program serverpath"})
        EXPECT_TRUE(HelpText().contains(QString::fromUtf8(topic))) << topic;
    EXPECT_FALSE(HelpText().contains(QStringLiteral("Cancel"))) << "the progress window's button";
}

TEST_F(HelpAboutTest, MissingHelpFileIsReportedBeforeTheMainWindowAndStartUpGoesOn) {
    ASSERT_TRUE(QFile::remove(helpFile()));
    WatchingDialogs watching;
    // Calls StartUp directly so that the watching dialogs take the place of the fixture's own and
    // see the boxes raised while the program is being built.
    program_ = StartUp(files(), watching, *engine_);
    form().show();
    // The order matters: first the notice of a new database, with no icon, then the help file
    // error with the stop icon.
    const std::vector<forms::MessageRequest> expected{
        {QStringLiteral("Vytváram databázu"), QStringLiteral("Upozornenie"), forms::Buttons::Ok,
         forms::Icon::None},
        ErrorBox(QStringLiteral("Cannot open file zembor_hlp.RTF."))};
    EXPECT_EQ(watching.messages(), expected);
    // One false for each of the two boxes: both came up while no window was visible, as
    // form().show() runs only after StartUp returns.
    EXPECT_EQ(watching.windowShown, std::vector<bool>({false, false}));
    EXPECT_TRUE(form().isVisible());
    EXPECT_EQ(form().ui.Label1->text(), QStringLiteral("Zemboria.cds; Počet záznamů: 0"));

    InModal(
        form4(), [&] { form().ui.Pomoc2->trigger(); }, [&] { EXPECT_TRUE(HelpText().isEmpty()); });
    EXPECT_EQ(watching.messages().size(), 2u) << "showing the help window reads nothing";
}

TEST_F(HelpAboutTest, HelpFileIsReadFromTheCurrentFolderOnlyOnceAtStartUp) {
    WriteFile(helpFile(), "first version");
    Start();
    EXPECT_EQ(HelpText(), QStringLiteral("first version"));
    // The file changes on disk while the program runs; the window must go on showing the text
    // loaded at start-up.
    WriteFile(helpFile(), "second version");
    InModal(
        form4(), [&] { form().Pomoc2Click(); },
        [&] { EXPECT_EQ(HelpText(), QStringLiteral("first version")); });
    // Ends the first program before the current folder changes and a second one starts.
    program_.reset();

    // Another current folder without the file: the program folder's copy is not looked at.
    QTemporaryDir elsewhere;
    ASSERT_TRUE(QDir::setCurrent(elsewhere.path()));
    Start();
    // Only the latest message is compared, since the two starts in this test share one list of
    // messages.
    EXPECT_EQ(dialogs.messages().back(),
              ErrorBox(QStringLiteral("Cannot open file zembor_hlp.RTF.")));
    EXPECT_TRUE(HelpText().isEmpty());
}

TEST_F(HelpAboutTest, WhatTheHelpFileHolds) {
    struct Case {
        const char* name;
        QByteArray bytes;
        QString shown;  // plain text of the view
        // Whether some of the text must come out bold; false means the bytes were taken as plain
        // text or there were none.
        bool formatted;
    };
    // Both Czech samples rely on code page 1250: in the RTF, e1 gives á, ec gives ě and e8 gives
    // č, while in the plain text f8 and ed give ř and í. The closing \par must add no empty line,
    // and \r\n must become a single line break.
    const Case cases[] = {
        {"RTF", "{\\rtf1\\ansi\\ansicpg1250 N\\'e1pov\\'ecda {\\b tu\\'e8n\\'e1}\\par}",
         QStringLiteral("Nápověda tučná"), true},
        {"plain text in Windows-1250", "P\xf8\xedkaz\r\nKonec", QStringLiteral("Příkaz\nKonec"),
         false},
        // RTF that the reader rejects (groups nested too deep) shows as the plain text it is.
        {"rejected RTF", "{\\rtf1 " + QByteArray(1200, '{') + "x",
         "{\\rtf1 " + QString(1200, u'{') + "x", false},
        {"empty file", "", QString(), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        WriteFile(helpFile(), c.bytes);
        forms::ScriptedDialogs quiet;
        // The constructor reads the file, so each case writes its bytes first and gets a new
        // window with its own empty message list.
        TForm4 window(quiet);
        EXPECT_TRUE(quiet.messages().empty());
        const QTextDocument& doc = *window.ui.RichEdit1->document();
        EXPECT_EQ(doc.toPlainText(), c.shown);
        bool bold = false;
        // Visits every fragment of every block. An empty document has a block without fragments,
        // so bold stays false for it.
        for (QTextBlock b = doc.firstBlock(); b.isValid(); b = b.next())
            for (auto it = b.begin(); !it.atEnd(); ++it)
                bold |= it.fragment().charFormat().fontWeight() == QFont::Bold;
        EXPECT_EQ(bold, c.formatted);
        // Text without a font of its own shows in the window's font.
        EXPECT_EQ(doc.defaultFont().family(), QStringLiteral("MS Sans Serif"));
        EXPECT_EQ(doc.defaultFont().pointSize(), 8);
        // An empty document has no first fragment to examine. For the others, a font family set on
        // the text itself would override the default font checked above.
        if (!c.shown.isEmpty()) {
            EXPECT_FALSE(doc.firstBlock().begin().fragment().charFormat().hasProperty(
                QTextFormat::FontFamilies));
        }
    }
}

TEST_F(HelpAboutTest, HelpFileThatCannotBeOpenedOrRead) {
    struct Case {
        const char* name;
        // Puts the obstacle at the help file's path; it runs after the previous case's one has
        // been cleared away.
        std::function<void()> prepare;
        QString error;
    };
    const Case cases[] = {
        {"missing", [] {}, QStringLiteral("Cannot open file zembor_hlp.RTF.")},
        {"a folder", [&] { ASSERT_TRUE(QDir().mkdir(helpFile())); },
         QStringLiteral("Cannot open file zembor_hlp.RTF.")},
        // Would hold the start-up for ever: a named pipe nobody writes, a device without end.
        {"a named pipe",
         [&] { ASSERT_EQ(::mkfifo(QFile::encodeName(helpFile()).constData(), 0644), 0); },
         QStringLiteral("Cannot open file zembor_hlp.RTF.")},
        {"a device", [&] { ASSERT_TRUE(QFile::link(QStringLiteral("/dev/zero"), helpFile())); },
         QStringLiteral("Cannot open file zembor_hlp.RTF.")},
        // Opens, but every read fails: this process's memory at address 0.
        {"unreadable",
         [&] { ASSERT_TRUE(QFile::link(QStringLiteral("/proc/self/mem"), helpFile())); },
         QStringLiteral("Failed to Load Stream.")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Two calls because the leftover may be of either kind: remove() takes a file, pipe or
        // link, and rmdir() a folder. The one that does not fit fails and is ignored. For a link,
        // only the link goes, not the device it points to.
        QFile::remove(helpFile());
        QDir().rmdir(helpFile());
        c.prepare();
        forms::ScriptedDialogs shown;
        TForm4 window(shown);
        // Exactly one box is expected, so a failed open must not be followed by a second error
        // about reading.
        EXPECT_EQ(shown.messages(), std::vector{ErrorBox(c.error)});
        EXPECT_TRUE(window.ui.RichEdit1->toPlainText().isEmpty());
    }
}

TEST_F(HelpAboutTest, AboutBoxLayout) {
    Start();
    TAboutBox& box = aboutBox();
    EXPECT_EQ(box.windowTitle(), QStringLiteral("About"));
    EXPECT_EQ(box.size(), TAboutBox::kClientSize);
    // Equal minimum and maximum sizes leave the user no way to resize the box.
    EXPECT_EQ(box.minimumSize(), box.maximumSize()) << "a fixed frame";
    EXPECT_FALSE(box.windowFlags() & (Qt::WindowMinimizeButtonHint | Qt::WindowMaximizeButtonHint));
    EXPECT_EQ(box.font().family(), QStringLiteral("MS Sans Serif"));
    EXPECT_EQ(box.font().pointSize(), 8);
    EXPECT_EQ(box.ui.Panel1->geometry(), QRect(8, 8, 281, 161));
    EXPECT_EQ(box.ui.Panel1->frameShape(), QFrame::Box);
    EXPECT_EQ(box.ui.Panel1->frameShadow(), QFrame::Sunken);

    const QImage icon = box.ui.ProgramIcon->pixmap().toImage();
    EXPECT_EQ(box.ui.ProgramIcon->geometry(), QRect(16, 16, 32, 32));
    EXPECT_EQ(icon.size(), QSize(32, 32));
    const QImage shipped(QStringLiteral(":/zemboria/zemboria.png"));
    // Both images are converted to one pixel format first, so that only the picture is compared
    // and not how each was stored.
    EXPECT_TRUE(icon.convertToFormat(QImage::Format_ARGB32_Premultiplied) ==
                shipped.convertToFormat(QImage::Format_ARGB32_Premultiplied));

    const struct {
        QLabel* label;
        QPoint at;
        const char* text;
    } labels[] = {
        {box.ui.ProductName, {80, 16}, "Product Name"},
        {box.ui.Label1, {160, 16}, "Zemboria Datab Editor"},
        {box.ui.Version, {80, 40}, "Version"},
        {box.ui.Label2, {160, 40}, "Prerelease 1.0"},
        {box.ui.Copyright, {8, 80}, "Copyright"},
        {box.ui.Comments, {8, 104}, "Comments"},
    };
    for (const auto& l : labels) {
        SCOPED_TRACE(l.text);
        EXPECT_EQ(l.label->parentWidget(), box.ui.Panel1);
        // Positions are relative to Panel1, which itself sits at (8, 8): a label at (80, 16)
        // appears at (88, 24) in the box.
        EXPECT_EQ(l.label->pos(), l.at);
        EXPECT_EQ(l.label->text(), QString::fromUtf8(l.text));
        // Sized to the text: none is cut.
        EXPECT_GE(l.label->width(), l.label->fontMetrics().horizontalAdvance(l.label->text()));
    }
    EXPECT_TRUE(box.ui.Comments->wordWrap());

    EXPECT_EQ(box.ui.OKButton->geometry(), QRect(111, 180, 75, 25));
    EXPECT_EQ(box.ui.OKButton->text(), QStringLiteral("OK"));
    EXPECT_TRUE(box.ui.OKButton->isDefault());
    std::vector<QWidget*> focusable;
    for (QWidget* w : box.findChildren<QWidget*>())
        if (w->focusPolicy() != Qt::NoFocus) focusable.push_back(w);
    // OK is the only widget that accepts the focus, so Tab cannot move it away and keys sent to
    // the box reach that button.
    EXPECT_EQ(focusable, std::vector<QWidget*>{box.ui.OKButton});
}

TEST_F(HelpAboutTest, AboutBoxIsCentredEachTimeAndClosesWithEnterButNotEsc) {
    Start();
    TAboutBox& box = aboutBox();
    const QRect screen = box.screen()->geometry();
    const auto centred = [&] {
        const QRect frame = box.frameGeometry();
        // One pixel of tolerance, because QRect::center() rounds to whole pixels and the frame and
        // the screen may differ in being odd or even.
        EXPECT_LE(std::abs(frame.center().x() - screen.center().x()), 1);
        EXPECT_LE(std::abs(frame.center().y() - screen.center().y()), 1);
    };
    int result = 0;
    InModal(
        box, [&] { result = box.ShowModal(); },
        [&] {
            centred();
            Press(box, Qt::Key_Escape);
            EXPECT_TRUE(box.isVisible()) << "Esc closed the About box";
            // Moved off centre on purpose, so that the second showing passes only if the box is
            // centred anew.
            box.move(5, 5);
            Press(box, Qt::Key_Return);
            EXPECT_FALSE(box.isVisible()) << "Enter did not close the About box";
        });
    EXPECT_EQ(result, forms::mrOk);

    // Shown again from the menu: centred again, and its close box gives Cancel.
    InModal(
        box, [&] { form().ui.Oprograme1->trigger(); },
        [&] {
            centred();
            EXPECT_TRUE(box.close());
        });
    EXPECT_EQ(dialogs.messages().size(), 1u) << "nothing but the notice of the new collection";
}

TEST_F(HelpAboutTest, HelpWindowLayoutAndResizing) {
    Start();
    TForm4& w = form4();
    EXPECT_EQ(w.windowTitle(), QStringLiteral("Pomoc"));
    EXPECT_EQ(w.size(), TForm4::kClientSize);
    EXPECT_EQ(w.pos(), TForm4::kFirstPosition);
    EXPECT_TRUE(w.windowFlags() & Qt::WindowMaximizeButtonHint) << "an ordinary sizeable frame";
    EXPECT_EQ(w.font().family(), QStringLiteral("MS Sans Serif"));
    EXPECT_EQ(w.ui.RichEdit1->geometry(), QRect(0, 0, 562, 241));
    EXPECT_TRUE(w.ui.RichEdit1->isReadOnly());
    EXPECT_EQ(w.ui.RichEdit1->lineWrapMode(), QTextEdit::WidgetWidth);
    EXPECT_EQ(w.ui.RichEdit1->verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOn);
    EXPECT_EQ(w.ui.RichEdit1->horizontalScrollBarPolicy(), Qt::ScrollBarAlwaysOn);
    EXPECT_EQ(w.ui.BitBtn1->geometry(), QRect(248, 246, 60, 28));
    EXPECT_EQ(w.ui.BitBtn1->text(), QStringLiteral("OK"));
    EXPECT_FALSE(w.ui.BitBtn1->icon().isNull());
    EXPECT_TRUE(w.ui.BitBtn1->isDefault());

    // For a client width of 762 the button's centre is 762 * 278 / 562 = 376.9, rounded to 377,
    // and half its width of 60 less gives the left edge 347. For 300 it is 148.4, so 148 and 118.
    // The text always ends 33 pixels above the bottom: 374 - 33 = 341. The last row returns to the
    // first size, to show that rounding errors do not add up.
    const struct {
        QSize client;
        QRect text;
        QRect button;
    } sizes[] = {
        // The button's centre stays at 278/562 of the width, its bottom on the window's.
        {{762, 374}, {0, 0, 762, 341}, {347, 346, 60, 28}},
        {{300, 200}, {0, 0, 300, 167}, {118, 172, 60, 28}},
        {{562, 274}, {0, 0, 562, 241}, {248, 246, 60, 28}},
    };
    // The sizes are tried while the window is visible, because Qt delays the resize event of a
    // hidden widget until it is shown.
    InModal(
        w, [&] { w.ShowModal(); },
        [&] {
            for (const auto& s : sizes) {
                w.resize(s.client);
                EXPECT_EQ(w.ui.RichEdit1->geometry(), s.text);
                EXPECT_EQ(w.ui.BitBtn1->geometry(), s.button);
            }
        });
}

TEST_F(HelpAboutTest, HelpWindowKeysAndWhatItKeepsBetweenShowings) {
    Start();
    TForm4& w = form4();
    QScrollBar* scroll = w.ui.RichEdit1->verticalScrollBar();
    int result = 0;
    InModal(
        w, [&] { result = w.ShowModal(); },
        [&] {
            EXPECT_EQ(w.focusWidget(), w.ui.BitBtn1) << "OK has the focus at first";
            Press(w, Qt::Key_Escape);
            EXPECT_TRUE(w.isVisible()) << "Esc closed the help window";
            w.ui.RichEdit1->setFocus();
            ASSERT_EQ(w.focusWidget(), w.ui.RichEdit1);
            // Return is the main key and Enter the one on the keypad; with the focus in the text,
            // neither may reach the default button.
            Press(w, Qt::Key_Return);
            Press(w, Qt::Key_Enter);
            Press(w, Qt::Key_Escape);
            EXPECT_TRUE(w.isVisible()) << "Enter in the text closed the help window";

            w.resize(640, 300);
            w.move(40, 50);
            // Without a scroll range, the Ctrl+End and Ctrl+Home checks below would pass without
            // anything having moved.
            ASSERT_GT(scroll->maximum(), 0) << "the shipped help text fills more than a page";
            Press(w, Qt::Key_End, Qt::ControlModifier);
            EXPECT_EQ(scroll->value(), scroll->maximum()) << "Ctrl+End";
            Press(w, Qt::Key_Home, Qt::ControlModifier);
            EXPECT_EQ(scroll->value(), 0) << "Ctrl+Home";
            // Half-way down, so that a jump to either end at the next showing would be noticed.
            scroll->setValue(scroll->maximum() / 2);
            w.ui.BitBtn1->setFocus();
            Press(w, Qt::Key_Return);
            EXPECT_FALSE(w.isVisible()) << "Enter on OK did not close the help window";
        });
    EXPECT_EQ(result, forms::mrOk);
    // Read after the window has closed, so it is the position that the hidden window holds.
    const int kept = scroll->value();
    ASSERT_GT(kept, 0);

    InModal(
        w, [&] { result = w.ShowModal(); },
        [&] {
            EXPECT_EQ(w.size(), QSize(640, 300));
            EXPECT_EQ(w.pos(), QPoint(40, 50));
            EXPECT_EQ(scroll->value(), kept);
            EXPECT_TRUE(w.close());
        });
    // The second showing overwrites the earlier mrOk, so this value comes from close().
    EXPECT_EQ(result, forms::mrCancel) << "the close box";
    EXPECT_EQ(dialogs.messages().size(), 1u) << "nothing but the notice of the new collection";
}
