// The keys beyond the menus' own: Ctrl+B, Ctrl+I and Ctrl+U in the editor dialog's description,
// F3 for the find-next again, and Enter in the find dialog after a hit.
#include <QApplication>
#include <QDesktopServices>
#include <QTest>
#include <QTextCursor>
#include <QTextDocument>

#include "EditorFixture.h"
#include "db/BuiltInSchema.h"
#include "forms/FindDialog.h"
#include "richtext/DocumentReader.h"

namespace {

struct Styles {
    bool bold, italic, underline;
    bool operator==(const Styles&) const = default;
};

void PrintTo(const Styles& s, std::ostream* os) {
    *os << (s.bold ? "bold " : "") << (s.italic ? "italic " : "")
        << (s.underline ? "underline" : "");
}

// The styles of the character at `at` (from 0).
Styles StylesAt(const QTextDocument& document, int at) {
    QTextCursor probe(const_cast<QTextDocument*>(&document));
    probe.setPosition(at + 1);
    const QTextCharFormat f = probe.charFormat();
    return {f.fontWeight() >= QFont::Bold, f.fontItalic(), f.fontUnderline()};
}

void Select(QTextEdit& edit, int from, int to) {
    QTextCursor cursor = edit.textCursor();
    cursor.setPosition(from);
    cursor.setPosition(to, QTextCursor::KeepAnchor);
    edit.setTextCursor(cursor);
}

std::string Rtf(const QString& text) {
    return "{\\rtf1\\ansi\\ansicpg1250\\deff0{\\fonttbl{\\f0 Arial;}}\\f0\\fs16 " +
           text.toStdString() + "\\par }";
}

class LinkCatcher : public QObject {
    Q_OBJECT
  public:
    QList<QUrl> urls;
  public slots:
    void open(const QUrl& url) { urls << url; }
};

}  // namespace

class KeyboardTest : public EditorTest {
  protected:
    void SetUp() override { Start(); }
    forms::FindDialog& finder() { return *form().FndDlg1; }
    controls::DBRichEdit& view() { return *form().ui.DBRichEdit1; }
    // A key as the keyboard gives it: to the widget that has the focus of the active window.
    static void Press(Qt::Key key, Qt::KeyboardModifiers modifiers = {}) {
        QWidget* target = QApplication::focusWidget();
        ASSERT_NE(target, nullptr);
        QTest::keyClick(target, key, modifiers);
    }
};

TEST_F(KeyboardTest, StyleKeysToggleTheSelectionOrTheNewTextAndAreStored) {
    AddRecord("styl", false);
    InDetail(
        [&] { form().ZmenZaznam(); },
        [&](TDetail& d) {
            QTextEdit& edit = *d.ui.DBRichEdit1;
            d.activateWindow();
            ASSERT_TRUE(QTest::qWaitForWindowActive(&d));
            edit.setFocus();
            Type(&edit, "jedna dva");
            const QTextDocument& doc = *edit.document();

            Select(edit, 0, 5);
            Press(Qt::Key_B, Qt::ControlModifier);
            Press(Qt::Key_I, Qt::ControlModifier);
            EXPECT_EQ(StylesAt(doc, 0), (Styles{true, true, false}));
            EXPECT_EQ(StylesAt(doc, 6), (Styles{false, false, false})) << "only the selection";
            Press(Qt::Key_I, Qt::ControlModifier);  // all of it italic: off again
            EXPECT_EQ(StylesAt(doc, 4), (Styles{true, false, false}));

            // Part of the selection bold: Ctrl+B makes all of it bold.
            Select(edit, 3, 9);
            Press(Qt::Key_B, Qt::ControlModifier);
            EXPECT_EQ(StylesAt(doc, 8), (Styles{true, false, false}));
            EXPECT_EQ(StylesAt(doc, 3), (Styles{true, false, false}));

            // Nothing selected: the text typed next.
            QTextCursor end = edit.textCursor();
            end.movePosition(QTextCursor::End);
            edit.setTextCursor(end);
            Press(Qt::Key_B, Qt::ControlModifier);  // bold at the caret: off
            Press(Qt::Key_U, Qt::ControlModifier);
            Type(&edit, " tri");
            EXPECT_EQ(StylesAt(doc, 10), (Styles{false, false, true}));
            EXPECT_EQ(StylesAt(doc, 8), (Styles{true, false, false})) << "the text before stays";
            QTest::mouseClick(d.ui.BitBtn1, Qt::LeftButton);
        });

    // Read back from the stored RTF, as the main window shows it.
    QTextDocument stored;
    richtext::ReadDescription(stored, cds().FieldByName(db::kDescriptionField).AsBytes());
    ASSERT_EQ(stored.toPlainText(), QStringLiteral("jedna dva tri"));
    const Styles expected[] = {{true, false, false}, {true, false, false}, {false, false, true}};
    const int positions[] = {0, 8, 11};
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(positions[i]);
        EXPECT_EQ(StylesAt(stored, positions[i]), expected[i]);
        EXPECT_EQ(StylesAt(*view().document(), positions[i]), expected[i]);
    }
}

TEST_F(KeyboardTest, CtrlTabLeavesTheDescriptionWhereTabIsACharacter) {
    AddRecord("tab", false);
    InDetail([&] { form().ZmenZaznam(); },
             [&](TDetail& d) {
                 d.activateWindow();
                 ASSERT_TRUE(QTest::qWaitForWindowActive(&d));
                 d.ui.DBRichEdit1->setFocus();
                 Press(Qt::Key_Tab);
                 EXPECT_EQ(d.ui.DBRichEdit1->toPlainText(), QStringLiteral("\t"));
                 Press(Qt::Key_Tab, Qt::ControlModifier);
                 EXPECT_EQ(QApplication::focusWidget(), d.ui.DBEdit1)
                     << "the next in the tab order";
                 d.ui.DBRichEdit1->setFocus();
                 Press(Qt::Key_Backtab, Qt::ControlModifier | Qt::ShiftModifier);
                 EXPECT_EQ(QApplication::focusWidget(), d.ui.BitBtn2);
                 EXPECT_EQ(d.ui.DBRichEdit1->toPlainText(), QStringLiteral("\t"));
                 Press(Qt::Key_Escape);
             });
}

TEST_F(KeyboardTest, StyleKeysDoNothingInTheReadOnlyView) {
    AddRecord("ctení", false, Rtf("text"));
    form().activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&form()));
    view().setFocus();
    Select(view(), 0, 4);
    const std::string before = cds().FieldByName(db::kDescriptionField).AsBytes();
    Press(Qt::Key_B, Qt::ControlModifier);
    EXPECT_EQ(StylesAt(*view().document(), 1).bold, false);
    EXPECT_EQ(cds().State(), db::DataSetState::Browse);
    EXPECT_EQ(cds().FieldByName(db::kDescriptionField).AsBytes(), before);
}

TEST_F(KeyboardTest, EnterInTheFindDialogGoesOnAfterAHitFocusedTheDescription) {
    AddRecord("Alfa", false, Rtf("nic"));
    AddRecord("Beta", false, Rtf("pes a pes"));
    AddRecord("Gama", false, Rtf("pes"));
    cds().First();
    form().activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&form()));
    form().ui.Hledej1->trigger();
    ASSERT_TRUE(finder().isVisible());
    ASSERT_TRUE(QTest::qWaitFor([&] { return QApplication::focusWidget() == finder().textEdit(); }))
        << QApplication::focusWidget()->objectName().toStdString();
    Type(QApplication::focusWidget(), QStringLiteral("pes"));

    const struct {
        const char* key;
        int start;
    } hits[] = {{"Beta", 0}, {"Beta", 6}, {"Gama", 0}};
    for (const auto& hit : hits) {
        SCOPED_TRACE(hit.key);
        Press(Qt::Key_Return);
        QTest::qWait(20);  // a change of the active window arrives as an event
        EXPECT_EQ(CurrentKey(), hit.key);
        EXPECT_EQ(view().selectionStart(), hit.start);
        EXPECT_EQ(form().focusWidget(), &view()) << "the hit focuses the description";
        EXPECT_EQ(QApplication::activeWindow(), &finder()) << "the dialog keeps the keys";
    }
}

TEST_F(KeyboardTest, F3RepeatsTheFindNextOrOpensTheFindDialog) {
    AddRecord("Alfa", false, Rtf("pes"));
    AddRecord("Beta", false, Rtf("kocka a pes"));
    cds().First();
    form().activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&form()));
    form().ui.DBGrid1->setFocus();

    // No find text yet: F3 opens the dialog, as "&Hledej" does, and searches nothing.
    Press(Qt::Key_F3);
    ASSERT_TRUE(finder().isVisible());
    EXPECT_EQ(finder().frameGeometry().topLeft(), form().frameGeometry().topLeft() - QPoint(0, 20));
    EXPECT_EQ(CurrentKey(), "Alfa");
    EXPECT_EQ(view().selectionLength(), 0);

    Type(finder().textEdit(), QStringLiteral("pes"));
    Press(Qt::Key_F3);  // in the dialog
    EXPECT_EQ(CurrentKey(), "Alfa");
    EXPECT_EQ(view().selectionLength(), 3);

    // From the main window, with the dialog closed: the same text again.
    finder().reject();
    form().activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&form()));
    ASSERT_EQ(QApplication::activeWindow(), &form());
    Press(Qt::Key_F3);
    EXPECT_EQ(CurrentKey(), "Beta");
    EXPECT_EQ(view().selectionStart(), 8);
    EXPECT_EQ(QApplication::focusWidget(), &view());
    EXPECT_FALSE(finder().isVisible());

    const std::size_t before = dialogs.messages().size();
    Press(Qt::Key_F3);  // nothing further: the find-next's own message
    ASSERT_EQ(dialogs.messages().size(), before + 1);
    EXPECT_EQ(dialogs.messages().back().text,
              QStringLiteral("Žádný další výskyt hledaného výrazu !"));
}

// The banner's link is the tab order's last stop, after the description; Enter and Space open it.
TEST_F(KeyboardTest, BannerIsALinkTheKeyboardReaches) {
    AddRecord("a", false, Rtf("text"));
    form().activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&form()));
    LinkCatcher catcher;
    QDesktopServices::setUrlHandler("mailto", &catcher, "open");
    view().setFocus();
    Press(Qt::Key_Tab);
    EXPECT_EQ(QApplication::focusWidget(), form().ui.Image1);
    Press(Qt::Key_Return);
    Press(Qt::Key_Space);
    Press(Qt::Key_A);  // any other key does nothing
    QDesktopServices::unsetUrlHandler("mailto");
    EXPECT_EQ(catcher.urls.size(), 2);
    Press(Qt::Key_Tab);
    EXPECT_EQ(QApplication::focusWidget(), form().ui.DBGrid1) << "and round to the key list";
}

// The help text names the keyboard's routes, in the shipped help file read as RTF.
TEST_F(KeyboardTest, HelpTextDescribesTheKeyboardRoutes) {
    const QString help = form4().ui.RichEdit1->toPlainText();
    for (const char* words :
         {"Ovládání bez myši", "Ctrl+Tab", "F3", "Ctrl+B", "mezerník", "QT_SCALE_FACTOR=2"})
        EXPECT_TRUE(help.contains(QString::fromUtf8(words))) << words;
    EXPECT_FALSE(help.contains(QStringLiteral("\\pard"))) << "read as RTF, not as plain text";
}

#include "KeyboardTest.moc"
