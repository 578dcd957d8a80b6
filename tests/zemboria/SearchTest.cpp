// The key search of the search box and the text search of the find dialog.
#include <QApplication>
#include <QCheckBox>
#include <QLineEdit>
#include <QMenuBar>
#include <QProgressDialog>
#include <QPushButton>
#include <QScrollBar>
#include <QTest>
#include <QTimer>
#include <random>

#include "DescriptionScan.h"
#include "EditorFixture.h"
#include "db/BuiltInSchema.h"
#include "forms/FindDialog.h"
#include "richtext/PlainText.h"
#include "text/Cp1250.h"
#include "textfind/TextFind.h"

namespace {

// Counted by exact comparison, so even the blank before the exclamation mark matters.
const QString kNoMore = QStringLiteral("Žádný další výskyt hledaného výrazu !");

std::string Rtf(const QString& text) {
    std::string body;
    for (const QChar ch : text) {
        if (ch == u'\n') {
            // The blank belongs to the control word and ends it. Without it the next letter would
            // be read as part of the word.
            body += "\\par ";
        } else if (ch == u'\t') {
            body += "\\tab ";
        } else if (ch == u'\v') {
            body += "\\line ";
        } else if (ch == u'\\' || ch == u'{' || ch == u'}') {
            // These three characters are RTF syntax and stand for themselves only after a
            // backslash.
            body += '\\';
            body += char(ch.unicode());
        } else if (ch.unicode() < 0x80) {
            body += char(ch.unicode());
        } else if (const auto byte = text::cp1250::FromUnicode(ch.unicode())) {
            char hex[8];
            std::snprintf(hex, sizeof hex, "\\'%02x", unsigned(*byte));
            body += hex;
        } else {
            body += "\\u" + std::to_string(int(ch.unicode())) + "?";
        }
    }
    // The closing \par adds no visible line: the Esc test reads "nic tady neni" back from the view
    // unchanged.
    return "{\\rtf1\\ansi\\ansicpg1250\\deff0{\\fonttbl{\\f0\\fswiss Arial;}}\\f0\\fs16 " + body +
           "\\par }";
}

// What the user sees and what the store holds after a find-next.
struct Outcome {
    // Counted from 0: among 3000 records the last one has the number 2999.
    int64_t recNo;
    bool eof;
    db::DataSetState state;
    QString viewText;
    int selectionStart;
    int selectionLength;
    bool viewFocused;
    bool pictureShown;
    QRect descriptionGeometry;
    int gridRow;
    int gridScroll;
    // Messages added by the search under test, not the total of the test.
    std::size_t messages;

    // Compares field by field, so a new field takes part by itself. PrintTo below has to be
    // extended by hand.
    bool operator==(const Outcome&) const = default;
};

// GoogleTest finds this by its name and the namespace of Outcome and uses it when a comparison
// fails. The text is cut to 40 characters, so a difference further on fails without being visible
// here.
void PrintTo(const Outcome& o, std::ostream* os) {
    *os << "recNo " << o.recNo << " eof " << o.eof << " state " << int(o.state) << " selection "
        << o.selectionStart << "+" << o.selectionLength << " focused " << o.viewFocused
        << " picture " << o.pictureShown << " description " << o.descriptionGeometry.top() << "/"
        << o.descriptionGeometry.height() << " grid row " << o.gridRow << " scroll " << o.gridScroll
        << " messages " << o.messages << " text \"" << o.viewText.left(40).toStdString() << "\"";
}

}  // namespace

class SearchTest : public EditorTest {
  protected:
    // The program is running before the body of each test begins, so the tests can use form() and
    // cds() at once.
    void SetUp() override { Start(); }

    QLineEdit& box() { return *form().ui.HladajEBX; }
    controls::DBRichEdit& view() { return *form().ui.DBRichEdit1; }
    forms::FindDialog& finder() { return *form().FndDlg1; }

    void AddKeys(const QStringList& keys) {
        for (const QString& key : keys) AddRecord(key, false);
    }
    void AddText(const QString& key, const QString& text, bool withPicture = false) {
        AddRecord(key, withPicture, Rtf(text));
    }
    // The store is searched with bytes of code page 1250, so the key must be made of characters
    // which that page has. A failed assertion here leaves GoTo() and marks the test as failed, but
    // the caller goes on.
    void GoTo(const QString& key) {
        ASSERT_TRUE(cds().Locate(db::kKeyField, *text::cp1250::FromUtf8(key.toStdString()), {}));
    }
    // Counts from the start of the test, so repeated searches compare with an earlier count.
    std::size_t CountNoMore() {
        std::size_t n = 0;
        for (const auto& m : dialogs.messages())
            if (m.text == kNoMore) ++n;
        return n;
    }
    // Sets both boxes on each call, so a call without the last two arguments also clears what an
    // earlier one had set. The dialog need not be visible.
    void FindNext(const QString& text, bool matchCase = false, bool wholeWord = false) {
        finder().setFindText(text);
        finder().setMatchCase(matchCase);
        finder().setWholeWord(wholeWord);
        finder().findNext();
    }
    // Qt returns a paragraph break in a selection as U+2029, not as a newline.
    QString Selected() { return view().textCursor().selectedText(); }

    // Takes the whole state at one moment. It has to be called before the store or the view is
    // moved again, and messagesBefore must be read just before the search.
    Outcome Observe(std::size_t messagesBefore) {
        return {cds().RecNo(),
                cds().Eof(),
                cds().State(),
                view().plainText(),
                view().selectionStart(),
                view().selectionLength(),
                form().focusWidget() == &view(),
                form().ui.DBImage1->isVisibleTo(&form()),
                view().geometry(),
                form().ui.DBGrid1->currentIndex().row(),
                form().ui.DBGrid1->verticalScrollBar()->value(),
                dialogs.messages().size() - messagesBefore};
    }

    // The find-next as the record-by-record walk does it: every record loaded into the view.
    void WalkFindNext(const QString& what, textfind::FindFlags flags) {
        // The end flag is tested before the current record is looked at. After a search that ran
        // to the end, the next one therefore reports at once, even if the current record holds the
        // text.
        while (!cds().Eof()) {
            // Goes on behind the selection, which is normally the last hit. In "pes a pes" the
            // first hit is 0+3, so the next search starts at 3 and finds 6.
            const int start = view().selectionLength() != 0
                                  ? view().selectionStart() + view().selectionLength()
                                  : 0;
            const int pos = view().find(what, start, view().textLength() - start, flags);
            if (pos != -1) {
                form().activateWindow();
                view().setFocus();
                // Selecting the hit is what makes the next call continue behind it.
                view().setSelection(pos, int(what.size()));
                return;
            }
            // The move loads the next record into the view, which the next turn of the loop
            // searches. It also posts a pending edit.
            cds().Next();
        }
        dialogs.Message(kNoMore, QStringLiteral("Upozornění"));
    }
};

// --- key search ---

TEST_F(SearchTest, KeySearchFollowsEveryChangeOfTheBox) {
    AddKeys({"Alfa", "alpha", "Beta", "O'Neil", "q*z", "q\\z", "qa", "Čáp", "Ostrava"});
    // Starts away from the keys with "a", so that the first step has to move the cursor.
    GoTo("Beta");
    struct Step {
        const char* typed;     // nullptr: a backspace
        const char* expected;  // nullptr: not checked
    };
    // The steps build on one another. The box holds in turn: a, ax, a, nothing, q*, q, q\, q,
    // nothing, o'n, o'. For a plain "q" nothing is checked, since three keys begin with it.
    const Step steps[] = {
        {"a", "Alfa"},      // the first of Alfa and alpha in key order
        {"x", "Alfa"},      // "ax": no key, nothing moves
        {nullptr, "Alfa"},  // back to "a"
        {nullptr, "Alfa"},  // an empty box moves nothing
        {"q*", "q*z"},      // literally, no wildcard
        {nullptr, nullptr},  {"\\", "q\\z"},    {nullptr, nullptr},
        {nullptr, nullptr},  {"o'n", "O'Neil"},  // an apostrophe stands for itself
        {nullptr, "O'Neil"},
    };
    for (const Step& step : steps) {
        if (step.typed)
            Type(&box(), QString::fromUtf8(step.typed));
        else
            QTest::keyClick(&box(), Qt::Key_Backspace);
        if (step.expected) {
            EXPECT_EQ(CurrentKey(), QString::fromUtf8(step.expected))
                << "box \"" << box().text().toStdString() << "\"";
        }
    }
    // The box still holds "o'", to which typed letters would be added. Emptying it moves nothing,
    // so the next search starts afresh.
    box().clear();
    Type(&box(), QStringLiteral("os"));
    EXPECT_EQ(CurrentKey(), "Ostrava");
    box().clear();
    Type(&box(), QStringLiteral("čá"));  // accents matter, letter case does not
    EXPECT_EQ(CurrentKey(), "Čáp");
    // QLineEdit::setText() emits textChanged but not textEdited, so a search tied to typing alone
    // would fail here.
    box().setText(QStringLiteral("alp"));  // a paste or any other change of the text
    EXPECT_EQ(CurrentKey(), "alpha");
    EXPECT_TRUE(dialogs.messages().size() <= 1) << "the key search reports nothing";
}

TEST_F(SearchTest, KeySearchTextsThatMatchNoKey) {
    AddKeys({"Alfa", "Beta"});
    GoTo("Beta");
    // If the unknown character were dropped, "A" would find Alfa, and so would "Alfa " if trailing
    // blanks were ignored. Starting from Beta makes such a false hit visible.
    const QString texts[] = {
        QStringLiteral("A日"),    // a character that the keys' code page cannot hold
        QString(41, u'A'),        // longer than any key
        QStringLiteral("Alfa "),  // a trailing blank that no key has
    };
    for (const QString& text : texts) {
        box().setText(text);
        EXPECT_EQ(CurrentKey(), "Beta") << text.toStdString();
    }
}

TEST_F(SearchTest, KeySearchPostsAPendingEditFirst) {
    AddKeys({"Alfa", "Beta"});
    GoTo("Beta");
    // The order matters. The box is empty at first, so setting an empty text is a change, and
    // triggers the search, only after "al" has been there.
    for (const QString& text : {QStringLiteral("al"), QString()}) {
        cds().Edit();
        cds().FieldByName(db::kDescriptionField).SetAsString(Rtf("zmena " + text));
        box().setText(text);
        // Browse means that the edit was posted, also for the empty text, which looks for no key.
        EXPECT_EQ(cds().State(), db::DataSetState::Browse) << text.toStdString();
        // "al" has moved the cursor to Alfa. The edited record is Beta, which is read back here
        // and edited again in the next turn.
        GoTo("Beta");
        EXPECT_EQ(richtext::PlainTextUtf16(cds().FieldByName(db::kDescriptionField).AsBytes()),
                  ("zmena " + text).toStdU16String());
    }
}

TEST_F(SearchTest, KeySearchShowsTheFoundRecordInTheMiddleRow) {
    QStringList keys;
    // Three digits with leading zeros make key order equal to number order, so the key k120 stands
    // in row 120.
    for (int i = 0; i < 200; ++i) keys << QStringLiteral("k%1").arg(i, 3, 10, QChar(u'0'));
    AddKeys(keys);
    GoTo("k000");
    controls::DBGrid& grid = *form().ui.DBGrid1;
    box().setText(QStringLiteral("K120"));
    EXPECT_EQ(CurrentKey(), "k120");
    // The middle one of the rows wholly shown (of 21 the 11th: ten above it, ten below).
    const int shown = grid.viewport()->height() / grid.rowHeight(0);
    // With 21 rows shown this gives (21 - 1) / 2 = 10, so rows 110 to 130 are visible. With an
    // even number, such as 20, there are 9 rows above and 10 below.
    const int above = (shown - 1) / 2;
    EXPECT_EQ(grid.rowAt(0), 120 - above) << shown << " rows shown";
    // The last pixel line of the last whole row. A row cut off at the lower edge is not counted.
    EXPECT_EQ(grid.rowAt(shown * grid.rowHeight(0) - 1), 120 - above + shown - 1);
    // Near the top there are not enough records before it: the list starts at the first.
    box().setText(QStringLiteral("k002"));
    EXPECT_EQ(grid.verticalScrollBar()->value(), 0);
    EXPECT_EQ(grid.currentIndex().row(), 2);
}

TEST_F(SearchTest, ClosedStoreFailsInTheErrorBox) {
    AddText("Alfa", "pes");
    cds().Close();
    const std::size_t before = dialogs.messages().size();
    // One letter is typed, so the key search fails once. The find-next below fails once more,
    // which makes the two messages.
    Type(&box(), QStringLiteral("a"));
    FindNext(QStringLiteral("pes"));
    const auto messages = dialogs.messages();
    ASSERT_EQ(messages.size(), before + 2);
    for (std::size_t i = before; i < messages.size(); ++i) {
        EXPECT_EQ(messages[i].text,
                  QStringLiteral("cdsZB: Cannot perform this operation on a closed dataset."));
        EXPECT_EQ(messages[i].icon, forms::Icon::Stop);
    }
}

// --- the find dialog ---

TEST_F(SearchTest, HledejShowsTheFindDialogAboveTheWindow) {
    // The state of the dialog before it is first opened: hidden, not modal, with empty boxes.
    EXPECT_FALSE(finder().isVisible());
    EXPECT_EQ(finder().textEdit()->maxLength(), 255);
    EXPECT_FALSE(finder().matchCase());
    EXPECT_FALSE(finder().wholeWord());
    EXPECT_TRUE(finder().findNextButton()->isDefault());
    EXPECT_FALSE(finder().isModal());

    form().move(300, 200);
    // Lets the move take effect before the frame is read. With the window at (300, 200) the dialog
    // is expected at (300, 180).
    QApplication::processEvents();
    // Alt+H on the menu bar item, which acts without a submenu.
    form().activateWindow();
    QTest::keyClick(&form(), Qt::Key_H, Qt::AltModifier);
    QApplication::processEvents();
    ASSERT_TRUE(finder().isVisible());
    EXPECT_EQ(finder().frameGeometry().topLeft(), form().frameGeometry().topLeft() - QPoint(0, 20));

    // Text and boxes stay; "&Hledej" again moves the open dialog.
    finder().setFindText(QStringLiteral("pes"));
    finder().setMatchCase(true);
    finder().reject();  // Esc or Cancel
    EXPECT_FALSE(finder().isVisible());
    form().move(120, 150);
    QApplication::processEvents();
    form().ui.Hledej1->trigger();
    EXPECT_TRUE(finder().isVisible());
    EXPECT_EQ(finder().frameGeometry().topLeft(), form().frameGeometry().topLeft() - QPoint(0, 20));
    EXPECT_EQ(finder().findText(), "pes");
    EXPECT_TRUE(finder().matchCase());
    // Triggered while the dialog is open, the action leaves it open and does not toggle it.
    form().ui.Hledej1->trigger();
    EXPECT_TRUE(finder().isVisible());
    QTest::mouseClick(finder().cancelButton(), Qt::LeftButton);
    EXPECT_FALSE(finder().isVisible());
    // A click on the menu bar item.
    QMenuBar& bar = *form().ui.MainMenu1;
    QTest::mouseClick(&bar, Qt::LeftButton, {}, bar.actionGeometry(form().ui.Hledej1).center());
    EXPECT_TRUE(finder().isVisible());
}

TEST_F(SearchTest, EnterInTheFindDialogIsFindNext) {
    AddText("Alfa", "nic");
    AddText("Beta", "kočka a pes");
    GoTo("Alfa");
    form().ui.Hledej1->trigger();
    Type(finder().textEdit(), QStringLiteral("pes"));
    // Return acts on the default button, which is find-next. The dialog stays open for the next
    // search.
    QTest::keyClick(finder().textEdit(), Qt::Key_Return);
    EXPECT_EQ(CurrentKey(), "Beta");
    EXPECT_EQ(Selected(), "pes");
    EXPECT_TRUE(finder().isVisible());
}

// --- the text search ---

TEST_F(SearchTest, FindNextWalksThroughHitsAndRecords) {
    AddText("Alfa", "pes a pes");
    AddText("Beta", "kocka");
    AddText("Gama", "bez\nPES", true);
    GoTo("Alfa");
    // Puts the focus elsewhere, so that the check after the first hit proves that the search moved
    // it to the view.
    form().ui.DBGrid1->setFocus();

    FindNext(QStringLiteral("pes"));
    EXPECT_EQ(CurrentKey(), "Alfa");
    EXPECT_EQ(view().selectionStart(), 0);
    EXPECT_EQ(form().focusWidget(), &view());
    FindNext(QStringLiteral("pes"));
    EXPECT_EQ(view().selectionStart(), 6);
    FindNext(QStringLiteral("pes"));
    // Beta has no hit and is passed over within a single call.
    EXPECT_EQ(CurrentKey(), "Gama");
    EXPECT_EQ(form().ui.DBGrid1->currentIndex().row(), 2);
    // The line break counts as one character: "bez" takes 0 to 2, the break 3, and the hit starts
    // at 4.
    EXPECT_EQ(view().selectionStart(), 4);
    EXPECT_EQ(Selected(), "PES");
    EXPECT_TRUE(form().ui.DBImage1->isVisibleTo(&form()));  // the layout rule ran for Gama
    EXPECT_EQ(CountNoMore(), 0u);
}

TEST_F(SearchTest, NothingFurtherLeavesTheEndFlagUntilTheStoreSettles) {
    AddText("Alfa", "pes");
    AddText("Beta", "kocka", true);
    AddText("Gama", "mys");
    GoTo("Alfa");
    FindNext(QStringLiteral("pes"));
    // The one hit is already selected, so this search runs through Beta and Gama and sets the end
    // flag on the last record.
    FindNext(QStringLiteral("pes"));
    EXPECT_EQ(CurrentKey(), "Gama");
    EXPECT_TRUE(cds().Eof());
    EXPECT_EQ(CountNoMore(), 1u);
    EXPECT_EQ(dialogs.messages().back(),
              (forms::MessageRequest{kNoMore, QStringLiteral("Upozornění"), forms::Buttons::Ok,
                                     forms::Icon::None}));
    // "mys" is in the current record, but the end flag answers first.
    FindNext(QStringLiteral("mys"));
    EXPECT_EQ(CountNoMore(), 2u);
    EXPECT_EQ(view().selectionLength(), 0);
    // A key search that finds a record clears the flag; it never goes back by itself.
    box().setText(QStringLiteral("g"));
    // Gama was already the current record. What the key search changed is the end flag, so the
    // same text is now found.
    FindNext(QStringLiteral("mys"));
    EXPECT_EQ(CountNoMore(), 2u);
    EXPECT_EQ(Selected(), "mys");
}

TEST_F(SearchTest, EmptyCollectionShowsTheMessageAtOnce) {
    ASSERT_EQ(cds().RecordCount(), 0);
    FindNext(QStringLiteral("x"));
    EXPECT_EQ(CountNoMore(), 1u);
    // A change begun in the empty collection (as a picture pasted into the main window does) is
    // still empty to the search: the message, and the change left pending.
    cds().Edit();
    // With no record to edit, Edit() begins an insert. The record count stays 0, although a change
    // is pending.
    ASSERT_EQ(cds().State(), db::DataSetState::Insert);
    FindNext(QStringLiteral("x"));
    EXPECT_EQ(CountNoMore(), 2u);
    EXPECT_EQ(cds().State(), db::DataSetState::Insert);
    EXPECT_EQ(cds().RecordCount(), 0);
}

TEST_F(SearchTest, MatchCaseAndWholeWord) {
    struct Case {
        const char* text;
        bool matchCase;
        bool wholeWord;
        const char* expectedKey;  // nullptr: nothing found
    };
    // "pesík" answers "pes" as a part of a word, so whole word goes on to Beta. "psi" likewise
    // passes over "psinec" and stops at Gama. Ignoring case must cover Č as well as plain letters.
    const Case cases[] = {
        {"Pes", false, false, "Alfa"}, {"Pes", true, false, "Beta"},  {"pes", false, true, "Beta"},
        {"PES", true, true, nullptr},  {"ČAJ", false, false, "Gama"}, {"ČAJ", true, false, nullptr},
        {"ps", false, true, nullptr},  {"psi", false, true, "Gama"},
    };
    AddText("Alfa", "pesík psinec");
    AddText("Beta", "Pes");
    AddText("Gama", "čaj psi");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        // The previous case may have left the cursor on a later record or at the end, from where
        // the search would not come back to Alfa.
        GoTo("Alfa");
        const std::size_t before = CountNoMore();
        FindNext(QString::fromUtf8(c.text), c.matchCase, c.wholeWord);
        if (c.expectedKey) {
            EXPECT_EQ(CurrentKey(), c.expectedKey);
            // When case is ignored, the selected text can differ in case from the text searched
            // for.
            EXPECT_EQ(Selected().compare(QString::fromUtf8(c.text), Qt::CaseInsensitive), 0);
        } else {
            EXPECT_EQ(CountNoMore(), before + 1);
        }
    }
}

TEST_F(SearchTest, AUserSelectionIsSkipped) {
    AddText("Alfa", "pes kocka pes");
    AddText("Beta", "pes");
    GoTo("Alfa");
    view().setSelection(0, 9);  // "pes kocka"
    FindNext(QStringLiteral("pes"));
    // The selection ends at 9, so the search begins there. The hit inside the selection is not
    // offered again.
    EXPECT_EQ(view().selectionStart(), 10);
    view().setSelection(2, 12);  // past the second "pes" too
    FindNext(QStringLiteral("pes"));
    EXPECT_EQ(CurrentKey(), "Beta");
}

TEST_F(SearchTest, TheFirstMovePostsAPendingEdit) {
    AddText("Alfa", "nic");
    AddText("Beta", "pes");
    GoTo("Alfa");
    cds().Edit();
    // The renamed key is still unposted when the search starts. Leaving the record for Beta has to
    // post it, which the list of keys shows.
    cds().FieldByName(db::kKeyField).SetAsString("Aleph");
    FindNext(QStringLiteral("pes"));
    EXPECT_EQ(CurrentKey(), "Beta");
    EXPECT_EQ(Keys(), (QStringList{"Aleph", "Beta"}));

    // A post that fails stops the search in the error box, the edit still pending.
    AddText("Gama", "pes");
    GoTo("Beta");
    cds().Edit();
    // A key that another record already has makes the post fail.
    cds().FieldByName(db::kKeyField).SetAsString("Gama");
    // Covers the one hit in Beta. Otherwise the search would stop in this record and would not
    // need to post.
    view().setSelection(0, 3);
    const std::size_t before = dialogs.messages().size();
    FindNext(QStringLiteral("pes"));
    ASSERT_EQ(dialogs.messages().size(), before + 1);
    EXPECT_EQ(dialogs.messages().back().icon, forms::Icon::Stop);
    EXPECT_EQ(cds().State(), db::DataSetState::Edit);
    // Drops the edit that cannot be posted, so that it is not still pending when the test ends.
    cds().Cancel();
}

TEST_F(SearchTest, EscStopsALongSearchAtTheRecordReached) {
    // Enough records without a hit that the search is still running when Esc arrives.
    for (int i = 0; i < 3000; ++i)
        AddText(QStringLiteral("k%1").arg(i, 4, 10, QChar(u'0')), "nic tady neni");
    GoTo("k0000");
    // Without the delay the progress window comes up at once and does not depend on the speed of
    // the machine.
    form().searchProgressDelayMs = 0;
    bool sawProgress = false;
    // Queued before the blocking search and run by the event loop while the progress window is
    // open.
    QTimer::singleShot(0, [&] {
        QWidget* modal = QApplication::activeModalWidget();
        sawProgress = qobject_cast<QProgressDialog*>(modal) != nullptr;
        if (modal) QTest::keyClick(modal, Qt::Key_Escape);
    });
    FindNext(QStringLiteral("pes"));
    EXPECT_TRUE(sawProgress);
    EXPECT_EQ(CountNoMore(), 0u);
    EXPECT_FALSE(cds().Eof());
    EXPECT_GT(cds().RecNo(), 0);
    // Strictly between the first and the last record: the search had moved on, but had not come to
    // the end.
    EXPECT_LT(cds().RecNo(), 2999);
    EXPECT_EQ(view().plainText(), "nic tady neni");  // the view shows the record reached
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);

    // Searched on to the end: the progress window is gone before the message comes.
    FindNext(QStringLiteral("pes"));
    ASSERT_EQ(CountNoMore(), 1u);
    // An empty name means that no modal window was open when the message was shown.
    EXPECT_EQ(dialogs.questions().back().modalOpen, QString());
}

// The fast search must end exactly where the record-by-record walk ends.
TEST_F(SearchTest, FastSearchEndsWhereTheWalkEnds) {
    // The seed is fixed, and the C++ standard lays down the numbers that mt19937 gives, so a
    // failing trial comes back on the next run. Adding or removing a pick() changes everything
    // drawn after it.
    std::mt19937 rng(20261216);
    auto pick = [&](int n) { return int(rng() % unsigned(n)); };
    const QStringList words = {"pes",  "Pes",   "PES", "pesík", "kočka", "KOČKA", "čaj",
                               "Čaj",  "strom", "x_y", "a1",    "ŷ",     "o'n",   "dům",
                               "domů", "Ž",     "ž",   "lev",   "LEVY",  "ab"};
    // Different ways to end a word, among them a tab, both kinds of line break and a no-break
    // space, because the whole-word rule has to agree on them.
    const char* separators[] = {" ", " ", ", ", "\t", "\n", "\v", "-", "\u00a0"};
    for (int i = 0; i < 60; ++i) {
        const QString key = QStringLiteral("k%1").arg(i, 2, 10, QChar(u'0'));
        // Of ten kinds, one has no description, one is plain text and eight are RTF. The number of
        // words can be 0, so an RTF text may be empty too.
        const int kind = pick(10);
        QString text;
        const int n = pick(12);
        for (int w = 0; w < n; ++w) {
            if (w) text += QString::fromUtf8(separators[pick(8)]);
            text += words[pick(int(words.size()))];
        }
        if (kind == 0) {
            AddRecord(key, pick(2) == 0);  // no description
        } else if (kind == 1) {            // not RTF: shown as plain text
            QString plain = QString(text).replace(u'\v', u' ').replace(u'\n', "\r\n");
            // The code page has no ŷ, and the conversion result is dereferenced unchecked below,
            // so the letter is replaced first.
            const auto bytes = text::cp1250::FromUtf8(plain.replace(u'ŷ', u'y').toStdString());
            AddRecord(key, pick(2) == 0, *bytes);
        } else {
            AddRecord(key, pick(3) == 0, Rtf(text));
        }
    }
    const int64_t count = cds().RecordCount();
    for (int trial = 0; trial < 80; ++trial) {
        const int64_t startRecord = pick(int(count));
        const bool atEnd = pick(12) == 0;
        const QString what =
            pick(4) == 0 ? words[pick(int(words.size()))].left(2) : words[pick(int(words.size()))];
        const textfind::FindFlags flags{pick(2) == 0, pick(2) == 0};
        // The selection may cover a hit, cut through one or reach past a short text. Both searches
        // have to continue from it in the same way.
        const int selectFrom = pick(8);
        const int selectLength = pick(3) == 0 ? 0 : pick(6);
        const int scroll = pick(40);
        SCOPED_TRACE(::testing::Message() << "trial " << trial << " from " << startRecord
                                          << " for \"" << what.toStdString() << "\" case "
                                          << flags.matchCase << " word " << flags.wholeWord);
        // Called before each of the two searches, because the first one moves the cursor, scrolls
        // the grid, selects text and takes the focus.
        auto prepare = [&] {
            cds().MoveTo(startRecord);
            if (atEnd) {
                cds().MoveTo(count - 1);
                // A step past the last record sets the end flag, so this trial covers a search
                // that starts at the end.
                cds().Next();
            }
            form().ui.DBGrid1->verticalScrollBar()->setValue(scroll);
            // Comes after the moves, since moving to another record loads a new text into the
            // view.
            view().setSelection(selectFrom, selectLength);
            form().ui.DBGrid1->setFocus();
        };
        prepare();
        std::size_t before = dialogs.messages().size();
        WalkFindNext(what, flags);
        // Read before prepare() runs again, which would wipe out the result of the walk.
        const Outcome walked = Observe(before);
        prepare();
        before = dialogs.messages().size();
        FindNext(what, flags.matchCase, flags.wholeWord);
        const Outcome fast = Observe(before);
        EXPECT_EQ(fast, walked);
    }
}

// The scan that find-next runs (in place, sieved, on several cores for many records) must name
// the record that a full read of every description from the same place names.
TEST_F(SearchTest, ScanFindsTheFirstHitThatAFullReadFinds) {
    std::mt19937 rng(20270102);
    auto pick = [&](std::size_t n) { return std::size_t(rng() % n); };
    const char* common[] = {"pes ", "kr\\'e1sn\\'fd ", "{\\b e} ", "\\par\r\n"};
    // The only source of a letter in a description otherwise without it.
    const char* escapes[] = {"\\'71",
                             "\\'51",
                             "\\'78",
                             "\\u113?",
                             "\\u-3913 ",
                             "\\ls1 ",
                             "{\\*\\pn\\pnlvlbody\\pnucltr}",
                             "\\chftn ",
                             "\\'5c",
                             "\\{"};
    const char* pieces[] = {"Qx",
                            "{\\b qx}",
                            "{\\*\\qq qx}",
                            "\\line ",
                            "\\tab ",
                            "{\\v qx}",
                            "\\'e8",
                            "\xe8",
                            "\\\\",
                            " ",
                            "{\\upr{q}{\\*\\ud{x}}}",
                            "\\'",
                            "\\li720 ",
                            "}",
                            "{\\i ",
                            "\\cf1 ",
                            "e",
                            "ae",
                            "\\",
                            "{\\fonttbl{\\f0 Qx;}}"};
    // Well above the 8000 that is asserted below, so that the scan has many records to divide.
    const int records = 9000;
    for (int i = 0; i < records; ++i) {
        std::string d;
        if (pick(40) != 0) {  // else no description
            // One description in thirty is not RTF. There the control words of the pieces are
            // ordinary text.
            d = pick(30) == 0 ? "plain qx " : "{\\rtf1\\ansi\\ansicpg1250 ";
            // Most descriptions hold none of the searched texts; some do, in every form.
            const std::size_t kind = pick(25);
            // Kind 0 mixes pieces in throughout, and kind 1 gets a single escape near the end,
            // which may fall inside a control word. The other 23 kinds get neither, so a scan has
            // long stretches to pass over.
            for (std::size_t k = 0, n = 5 + pick(40); k < n; ++k) {
                d += common[pick(std::size(common))];
                if (kind == 0 && pick(2) == 0) d += pieces[pick(std::size(pieces))];
            }
            if (kind == 1) d.insert(d.size() - pick(40), escapes[pick(std::size(escapes))]);
            // A third of the descriptions lack the closing brace, so unfinished RTF is read as
            // well.
            if (pick(3) != 0) d += "}";
        }
        AddRecord(QStringLiteral("k%1").arg(i, 5, 10, QChar(u'0')), false, d);
    }
    const int field = cds().FindField(db::kDescriptionField)->Index();
    const int64_t count = cds().RecordCount();
    ASSERT_GT(count, 8000);
    // They range from letters that are also found in control words to characters of RTF syntax and
    // a digit. "B" also occurs in control words such as \b, which are not text.
    const QStringList texts = {"qx", "QX", "q", "Q", "x", "pes", "krásný",
                               "ae", "\\", "č", "{", "1", "B"};
    for (int trial = 0; trial < 80; ++trial) {
        const QString what = texts[pick(std::size_t(texts.size()))];
        const textfind::FindFlags flags{pick(2) == 0, pick(3) == 0};
        const int64_t from = int64_t(pick(std::size_t(count)));
        // -1 stands for no hit, and the scan is expected to return the same value as its position.
        int64_t expected = -1;
        for (int64_t p = from; p < count && expected < 0; ++p) {
            // The slow reference: the whole description is turned into plain text and searched
            // from its beginning, record by record, up to the first hit.
            const std::u16string plain = richtext::PlainTextUtf16(cds().ValueAt(p, field));
            if (textfind::findText(QStringView(plain), what, 0, -1, flags) >= 0) expected = p;
        }
        SCOPED_TRACE(::testing::Message()
                     << "\"" << what.toStdString() << "\" from " << from << " case "
                     << flags.matchCase << " word " << flags.wholeWord);
        // The empty last argument means that nothing asks the scan to stop.
        const search::ScanResult found =
            search::ScanDescriptions(cds(), field, from, what, flags, {});
        EXPECT_EQ(found.outcome,
                  expected < 0 ? search::ScanResult::NotFound : search::ScanResult::Found);
        EXPECT_EQ(found.position, expected);
        // Stopped: nothing was found before the record reached.
        int asked = 0;
        // The callback agrees the first time and refuses the second. A scan that ends before
        // asking twice is not stopped.
        const search::ScanResult stopped = search::ScanDescriptions(
            cds(), field, from, what, flags, [&](int64_t) { return ++asked < 2; });
        if (stopped.outcome == search::ScanResult::Stopped) {
            // The record reached may itself hold the hit, hence >= and not >. A hit before it
            // would have been passed over.
            EXPECT_TRUE(expected < 0 || expected >= stopped.position);
        } else {
            // The scan ended by itself, so its answer has to be the full one.
            EXPECT_EQ(stopped.position, expected);
        }
    }
}

// A hit on the last line of a long description shows whole, clear of the banner below; a
// selection over two lines shows both where they fit.
TEST_F(SearchTest, AHitOnTheLastLineOfALongDescriptionIsWhollyVisible) {
    QString text;
    // Eighty lines are more than the view can show, so the hit cannot be visible without
    // scrolling.
    for (int i = 0; i < 80; ++i) text += QStringLiteral("řádek %1\n").arg(i);
    AddText(QStringLiteral("dlouhy"), text + QStringLiteral("konec posledni"), true);
    const auto wholly = [&] {
        // A separate cursor measures the start of the selection and leaves the selection itself
        // alone.
        QTextCursor first(view().document());
        first.setPosition(view().selectionStart());
        EXPECT_GE(view().cursorRect(first).top(), 0);
        // Without an argument, cursorRect() measures at the view's own cursor, which stands at the
        // end of the selection.
        const QRect end = view().cursorRect();
        EXPECT_LE(end.bottom(), view().viewport()->rect().bottom());
        // The banner belongs to another widget, so the lower edge is converted to the coordinates
        // of ClientArea before the two are compared.
        const int bottom = view().viewport()->mapTo(form().ui.ClientArea, end.bottomLeft()).y();
        EXPECT_LT(bottom, form().ui.Image1->geometry().top()) << "under the banner";
    };
    FindNext(QStringLiteral("posledni"));
    ASSERT_EQ(Selected(), QStringLiteral("posledni"));
    wholly();

    // A selection whose end is in view and whose start lies just above it.
    QTextCursor above = view().cursorForPosition({0, 0});
    above.movePosition(QTextCursor::PreviousBlock);
    // The text position at half the height of the view. From the line above the view to here, the
    // selection is short enough to be shown whole.
    const int to = view().cursorForPosition({0, view().viewport()->height() / 2}).position();
    // Makes sure that the start really lies above the view. Otherwise the last check would hold
    // without any scrolling.
    ASSERT_LT(view().cursorRect(above).top(), 0);
    view().setSelection(above.position(), to - above.position());
    wholly();
}
