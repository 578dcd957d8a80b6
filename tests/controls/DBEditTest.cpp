/*
 * Types into a line edit bound to the store's key field and checks when the text reaches the
 * record. A keystroke only puts the store into edit or insert state; a post, a loss of focus or a
 * move to another record writes the text, and a cancel drops it. The fixture joins edit and store
 * through a data source and shows them in an active window, because focus is part of that
 * behaviour. The later tests cover input that the edit cuts, filters or undoes.
 */
#include <QApplication>
#include <QLineEdit>
#include <QTest>
#include <QVBoxLayout>

#include "StoreFixture.h"
#include "controls/DBEdit.h"
#include "db/BuiltInSchema.h"

namespace {

// The edit beside a second control to take the focus from it.
class EditTest : public StoreTest {
  protected:
    void SetUp() override {
        auto* layout = new QVBoxLayout(&window);
        edit = new controls::DBEdit(&window);
        other = new QLineEdit(&window);
        layout->addWidget(edit);
        layout->addWidget(other);
        edit->setDialogs(&dialogs);
        edit->setDataSource(&source);
        edit->setDataField(db::kKeyField);
        window.show();
        window.activateWindow();
        // Focus events arrive only in an active window. Without this wait, moving the focus to the
        // other control might not reach the edit.
        ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
        edit->setFocus();
    }

    // Types at the end of the text.
    void type(const QString& text) {
        edit->setFocus();
        // Moves the cursor to the end and drops any selection, so the typed text is appended and
        // does not replace what is there.
        edit->end(false);
        typeText(edit, text);
    }

    QWidget window;
    // Both controls are children of the window, which deletes them.
    controls::DBEdit* edit = nullptr;
    QLineEdit* other = nullptr;
};

TEST_F(EditTest, ShowsTheCurrentRecordsKeyAndFollowsMoves) {
    add(QStringLiteral("Šárka"));
    add("zeta");
    EXPECT_EQ(edit->text(), "zeta");
    store->MoveTo(0);
    EXPECT_EQ(edit->text(), QStringLiteral("Šárka"));
    // The limit comes from the key field; the test sets none itself.
    EXPECT_EQ(edit->maxLength(), 40);
    store->Append();
    EXPECT_EQ(edit->text(), "");
    store->Cancel();
    store->Close();
    EXPECT_EQ(edit->text(), "");
}

TEST_F(EditTest, TypingPutsTheStoreIntoEditStateAndThePostWritesTheText) {
    add("alpha");
    type("X");
    EXPECT_EQ(store->State(), db::DataSetState::Edit);
    EXPECT_TRUE(edit->isChangePending());
    EXPECT_EQ(field(db::kKeyField).AsString(), "alpha");  // not written yet
    type(QStringLiteral("č"));
    store->Post();
    // The second typing continued the same edit, so one post writes both characters, the č as its
    // Windows-1250 byte.
    EXPECT_EQ(store->ValueAt(0, 0), cp1250(QStringLiteral("alphaXč")));
    EXPECT_FALSE(edit->isChangePending());
}

TEST_F(EditTest, TypingInAnEmptyCollectionStartsAnInsertAndKeepsTheText) {
    // Starting the insert shows a blank record. That refresh must not wipe the keystroke that
    // caused it.
    type("new");
    EXPECT_EQ(store->State(), db::DataSetState::Insert);
    EXPECT_EQ(edit->text(), "new");
    store->Post();
    EXPECT_EQ(store->RecordCount(), 1);
    EXPECT_EQ(currentKey(), "new");
}

TEST_F(EditTest, AnInsertStaysAnInsert) {
    add("a");
    store->Append();
    type("b");
    EXPECT_EQ(store->State(), db::DataSetState::Insert);
    store->Post();
    EXPECT_EQ(store->RecordCount(), 2);
}

TEST_F(EditTest, LosingTheFocusWritesTheText) {
    add("alpha");
    type("2");
    other->setFocus();
    EXPECT_EQ(field(db::kKeyField).AsString(), "alpha2");
    // Leaving the control writes the field but does not post, so the record can still be
    // cancelled.
    EXPECT_EQ(store->State(), db::DataSetState::Edit);
    EXPECT_FALSE(edit->isChangePending());
    EXPECT_EQ(edit->text(), "alpha2");
}

TEST_F(EditTest, CancelDropsTheUnwrittenChange) {
    add("alpha");
    type("zzz");
    store->Cancel();
    EXPECT_EQ(edit->text(), "alpha");
    EXPECT_FALSE(edit->isChangePending());
    EXPECT_EQ(store->ValueAt(0, 0), "alpha");
}

TEST_F(EditTest, AMoveWritesAndPostsThePendingChangeThenShowsTheNewRecord) {
    add("a");
    add("b");
    store->MoveTo(0);
    // The new key a1 still sorts before b, so the post leaves both records in their rows and the
    // move ends on b.
    type("1");
    store->MoveTo(1);
    EXPECT_EQ(edit->text(), "b");
    EXPECT_EQ(keyAt(0), "a1");
}

TEST_F(EditTest, TakesAtMostFortyCharacters) {
    type(QString(45, QChar('k')));
    EXPECT_EQ(edit->text(), QString(40, QChar('k')));
    store->Post();
    EXPECT_EQ(field(db::kKeyField).AsString(), std::string(40, 'k'));
}

TEST_F(EditTest, TakesOnlyCharactersThatWindows1250Holds) {
    // Typed characters are filtered one at a time: the three that Windows-1250 lacks vanish and
    // the rest stay. The emoji is two UTF-16 units, and both must go.
    type(QStringLiteral("a日ж€ř😀b"));
    EXPECT_EQ(edit->text(), QStringLiteral("a€řb"));
    // With everything selected, a paste that was accepted would replace the whole text and so be
    // noticed.
    edit->selectAll();
    // A paste with one foreign character is refused, and so is one of several lines.
    for (const char* pasted : {"paste 日", "line\nnext", "line\r\nnext", "cr\r"}) {
        edit->insert(QString::fromUtf8(pasted));
        EXPECT_EQ(edit->text(), QStringLiteral("a€řb")) << pasted;
    }
    store->Post();
    // The euro sign is byte 80 and ř is f8. The literal is split because a b right after \xf8
    // would be read as another hex digit.
    EXPECT_EQ(field(db::kKeyField).AsString(),
              "a\x80\xf8"
              "b");
}

TEST_F(EditTest, ATypedChangeOnAClosedStoreIsUndone) {
    add("a");
    store->Close();
    type("x");
    // A closed store cannot enter edit state, so the edit takes the character back, and does so
    // without a message box.
    EXPECT_EQ(edit->text(), "");
    EXPECT_TRUE(dialogs.messages().empty());
}

}  // namespace
