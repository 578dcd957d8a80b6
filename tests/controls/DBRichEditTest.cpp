/*
 * Tests the rich text view bound to the description field, from loading stored bytes to writing
 * them back. Records come in through add or Append, the view shows them as a formatted document,
 * and typing, pasting or a font command puts the store into edit state with a change pending in
 * the view. A focus loss or a post turns that change into RTF in the field, while a cancel or a
 * move to another record drops it. Checks compare the view with storedText, which reads the field,
 * so they tell shown content from written content.
 */
#include <QApplication>
#include <QClipboard>
#include <QDialog>
#include <QLineEdit>
#include <QMimeData>
#include <QPushButton>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTest>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextFrame>
#include <QTextList>
#include <QVBoxLayout>

#include "StoreFixture.h"
#include "controls/DBRichEdit.h"
#include "db/BuiltInSchema.h"
#include "richtext/PlainText.h"
#include "richtext/QtString.h"

namespace {

// Byte 9e is ž in code page 1250, which gives "Second žaluv". Of the two spaces after \b0 the
// first ends the control word and the second is text. The final \par adds no empty line to the
// plain text.
const std::string kRtf =
    "{\\rtf1\\ansi\\ansicpg1250\\deff0{\\fonttbl{\\f0\\fnil\\fcharset238 Arial;}}"
    "\\f0\\fs20 Hello \\b bold\\b0  world\\par Second \\'9ealuv\\par }";

// The view in a dialog with a default button, as the editor dialog holds it.
class RichEditTest : public StoreTest {
  protected:
    void SetUp() override {
        auto* layout = new QVBoxLayout(&dialog);
        view = new controls::DBRichEdit(&dialog);
        other = new QLineEdit(&dialog);
        auto* ok = new QPushButton("OK", &dialog);
        // An Enter that the view let through would click this button and close the dialog, which
        // the Tab and Enter test checks for.
        ok->setDefault(true);
        QObject::connect(ok, &QPushButton::clicked, &dialog, &QDialog::accept);
        layout->addWidget(view);
        layout->addWidget(other);
        layout->addWidget(ok);
        view->setDialogs(&dialogs);
        view->setDataSource(&source);
        view->setDataField(db::kDescriptionField);
        dialog.show();
        dialog.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&dialog));
        view->setFocus();
    }

    // Takes the text from the field's bytes and not from the view, so a change still pending in
    // the view is absent.
    QString storedText() {
        return richtext::ToQString(
            richtext::PlainTextUtf16(field(db::kDescriptionField).AsBytes()));
    }

    // Destroyed before the StoreTest base, together with the view and the other child widgets.
    QDialog dialog;
    controls::DBRichEdit* view = nullptr;
    QLineEdit* other = nullptr;
};

TEST_F(RichEditTest, ShowsRtfAsFormattedTextAndOtherBytesAsPlainText) {
    add("a", kRtf);
    EXPECT_EQ(view->plainText(), QStringLiteral("Hello bold world\nSecond žaluv"));
    QTextCursor cursor(view->document());
    // A cursor reports the format of the character before it. "bold" takes positions 6 to 9, so 8
    // reads the "o" at 7; likewise 14 reads the "r" of "world", which starts at 11.
    cursor.setPosition(8);  // inside "bold"
    EXPECT_EQ(cursor.charFormat().fontWeight(), QFont::Bold);
    cursor.setPosition(14);  // inside "world"
    EXPECT_NE(cursor.charFormat().fontWeight(), QFont::Bold);

    // Without an RTF header the bytes are read as code page 1250 text: 8a becomes Š, and the CR LF
    // pair one line break.
    add("b", "plain\r\ntext \x8a");
    EXPECT_EQ(view->plainText(), QStringLiteral("plain\ntext Š"));
    add("c");
    EXPECT_EQ(view->plainText(), "");
    EXPECT_EQ(view->textLength(), 0);
}

// A word far wider than the view is wrapped anywhere, so that laying it out stays linear; the
// next record's description wraps at word boundaries again.
TEST_F(RichEditTest, AVeryLongWordWrapsAnywhere) {
    std::string nested = "{\\rtf1 ";
    // The braces add no text, so the 200 groups join into a single word of 200 times 51, or 10200,
    // characters without a place to break.
    for (int i = 0; i < 200; ++i) nested += "{x" + std::string(50, 'y') + "}";
    add("a", nested + "}");
    EXPECT_EQ(view->document()->defaultTextOption().wrapMode(), QTextOption::WrapAnywhere);
    EXPECT_EQ(view->plainText(), storedText());
    // An ordinary description must bring the normal wrap mode back, as the mode belongs to the
    // document that the view goes on using.
    add("b", kRtf);
    EXPECT_EQ(view->document()->defaultTextOption().wrapMode(),
              QTextOption::WrapAtWordBoundaryOrAnywhere);
}

// A description too large to show is shown cut, with a note at its end, and cannot be changed:
// typing, a format (refused with a message) or a post leave the stored bytes as they were. The next
// record is shown whole and editable again.
TEST_F(RichEditTest, AHugeDescriptionIsShownCutWithANoteAndNeverWrittenBack) {
    // Three MiB above the limit, so the end of the text lies far behind the cut.
    const size_t size = controls::DBRichEdit::kMaxShownBytes + (size_t{3} << 20);
    std::string huge = "{\\rtf1 ";
    while (huge.size() < size) huge += "word \\b bold\\b0 \\par ";
    // Marks the very end of the stored text; its absence from the view shows that the cut was
    // made.
    huge += "END}";
    add("a", huge);
    EXPECT_TRUE(view->isCut());
    EXPECT_TRUE(view->isReadOnly());
    // The note is built from the full stored size, not from the size of the part shown.
    const QString text = view->plainText();
    EXPECT_TRUE(text.endsWith(controls::DBRichEdit::cutNote(huge.size())))
        << text.right(200).toStdString();
    EXPECT_FALSE(text.contains("END"));
    // The 21 bytes of a repeated piece give 10 characters, "word bold" and a line break, so the
    // shown text has fewer characters than the limit has bytes.
    EXPECT_LT(text.size(), qsizetype(controls::DBRichEdit::kMaxShownBytes));

    typeText(view, QStringLiteral("typed"));
    QTextCharFormat bigger = view->defaultFormat();
    bigger.setFontPointSize(30);
    // A font command does not pass through the keyboard, so the read-only state alone would not
    // stop it; it is refused by an exception.
    EXPECT_THROW(view->setFontFormat(bigger), std::runtime_error);
    EXPECT_FALSE(view->isChangePending());
    // A post writes what the view has pending. Nothing is pending here, so the cut text must not
    // replace the whole one.
    store->Edit();
    store->Post();
    // Compared inside EXPECT_TRUE because EXPECT_EQ would print both values, megabytes of text, on
    // a failure.
    EXPECT_TRUE(field(db::kDescriptionField).AsBytes() == huge);

    add("b", kRtf);
    EXPECT_FALSE(view->isCut());
    EXPECT_FALSE(view->isReadOnly());
    EXPECT_EQ(view->plainText(), QStringLiteral("Hello bold world\nSecond žaluv"));
}

TEST_F(RichEditTest, EditingPutsTheStoreIntoEditStateAndThePostWritesRtf) {
    add("a", kRtf);
    QTest::keyClick(view, Qt::Key_End, Qt::ControlModifier);
    // The first two letters exist in code page 1250 but 日 does not, so the written RTF must carry
    // characters outside the document's code page as well.
    typeText(view, QStringLiteral(" ěš日"));
    EXPECT_EQ(store->State(), db::DataSetState::Edit);
    EXPECT_TRUE(view->isChangePending());
    store->Post();
    const std::string rtf = field(db::kDescriptionField).AsBytes();
    // With start position 0, rfind can match only at the very beginning, so this checks the
    // prefix.
    EXPECT_EQ(rtf.rfind("{\\rtf", 0), 0u);
    EXPECT_EQ(storedText(), QStringLiteral("Hello bold world\nSecond žaluv ěš日"));
    // The formatting survives the round trip.
    QTextCursor cursor(view->document());
    cursor.setPosition(8);
    EXPECT_EQ(cursor.charFormat().fontWeight(), QFont::Bold);
}

// Rich text from another program shows as it will be stored: no picture, table or list that
// would be gone once written, while its text and character formats stay.
TEST_F(RichEditTest, PastedRichTextShowsWhatTheDescriptionKeeps) {
    add("a", kRtf);
    QTest::keyClick(view, Qt::Key_End, Qt::ControlModifier);
    auto* data = new QMimeData;
    data->setHtml(QStringLiteral(
        "<p>P\u0159ed <b>tu\u010dn\u00e9</b></p><table><tr><td>c1</td><td>c2</td></tr></table>"
        "<ul><li>bod</li></ul><p><img src=\"data:image/png;base64,iVBORw0KGgoAAAANSUhEUgAAAAEAAAAB"
        "CAYAAAAfFcSJAAAADUlEQVR42mP8z8BQDwAEhQGAhKmMIQAAAABJRU5ErkJggg==\"/>konec</p>"));
    // A plain alternative beside the HTML: had the view taken this one, the words looked for below
    // would be missing.
    data->setText(QStringLiteral("plain"));
    QGuiApplication::clipboard()->setMimeData(data);
    view->paste();
    EXPECT_TRUE(view->isChangePending());

    const QString text = view->plainText();
    // The words come from the paragraph, both table cells, the list item and the text right after
    // the picture, so dropping a structure must not drop its text.
    for (const char* word : {"Před", "tučné", "c1", "c2", "bod", "konec"})
        EXPECT_TRUE(text.contains(QString::fromUtf8(word))) << word << " in " << text.toStdString();
    // Qt keeps an inline picture in the text as this one character.
    EXPECT_FALSE(text.contains(QChar::ObjectReplacementCharacter)) << "a picture";
    // Qt holds a table as a child frame of the root frame, so a document without child frames has
    // no table.
    EXPECT_TRUE(view->document()->rootFrame()->childFrames().isEmpty()) << "a table";
    for (QTextBlock block = view->document()->begin(); block.isValid(); block = block.next())
        EXPECT_EQ(block.textList(), nullptr) << "a list at " << block.text().toStdString();
    QTextCursor cursor(view->document());
    // One past the start of the word, since the cursor reads the character before it.
    cursor.setPosition(int(text.indexOf(QStringLiteral("tučné"))) + 1);
    EXPECT_EQ(cursor.charFormat().fontWeight(), QFont::Bold);

    // What is shown is what is stored.
    store->Post();
    EXPECT_EQ(storedText(), text);
}

// A fresh load leaves the caret at position 0, so the X lands before "Hello". The focus loss
// writes the field but does not post, so the store stays in Edit state.
TEST_F(RichEditTest, LosingTheFocusWritesTheContent) {
    add("a", kRtf);
    typeText(view, "X");
    other->setFocus();
    EXPECT_FALSE(view->isChangePending());
    EXPECT_EQ(store->State(), db::DataSetState::Edit);
    EXPECT_EQ(storedText(), QStringLiteral("XHello bold world\nSecond žaluv"));
}

TEST_F(RichEditTest, CancelAndMovesDropUnwrittenChangesAndTheSelection) {
    add("a", kRtf);
    add("b", "{\\rtf1 other\\par }");
    store->MoveTo(0);
    typeText(view, "X");
    store->Cancel();
    EXPECT_EQ(view->plainText(), QStringLiteral("Hello bold world\nSecond žaluv"));
    EXPECT_FALSE(view->isChangePending());
    // Selects "bold", so the move has a selection to clear.
    view->setSelection(6, 4);
    store->MoveTo(1);
    EXPECT_EQ(view->plainText(), "other");
    EXPECT_EQ(view->selectionLength(), 0);
    EXPECT_EQ(view->selectionStart(), 0);
    // The stored bytes are exactly the original ones: neither the cancelled typing nor the move
    // wrote the text back in a new form.
    EXPECT_EQ(store->ValueAt(0, 1), kRtf);
}

// A load of the description the view already holds (a key search that stays on the record, or a
// record with the same bytes) leaves the state of a fresh read, without reading it again; after
// an edit it reads again.
TEST_F(RichEditTest, TheSameDescriptionAgainLeavesTheStateOfAFreshRead) {
    std::string longRtf = "{\\rtf1 ";
    // Sixty lines are meant to overflow the view; the scroll range is checked below, since the
    // loop needs to scroll to 50.
    for (int i = 0; i < 60; ++i) longRtf += "line " + std::to_string(i) + "\\par ";
    longRtf += "}";
    add("a", longRtf);
    add("b", longRtf);
    add("c", kRtf);
    store->MoveTo(0);
    const QString text = view->plainText();
    const int freshScroll = view->verticalScrollBar()->value();
    ASSERT_GT(view->verticalScrollBar()->maximum(), 50);

    // The document sends contentsChange when its content is changed, so a count of zero shows that
    // the text was not loaded again.
    QSignalSpy reads(view->document(), &QTextDocument::contentsChange);
    for (const char* key : {"a", "b"}) {
        // Selection and scroll position are moved away from the fresh state first; otherwise the
        // checks below would pass even if nothing was reset.
        view->setSelection(20, 4);
        view->verticalScrollBar()->setValue(50);
        // Key "a" stays on the current record, and "b" moves to another one with the same bytes.
        store->Locate(db::kKeyField, cp1250(key), {});
        EXPECT_EQ(currentKey(), key);
        EXPECT_EQ(reads.count(), 0) << key << ": read again";
        EXPECT_EQ(view->plainText(), text) << key;
        EXPECT_EQ(view->selectionLength(), 0) << key;
        EXPECT_EQ(view->selectionStart(), 0) << key;
        EXPECT_EQ(view->verticalScrollBar()->value(), freshScroll) << key;
        EXPECT_FALSE(view->document()->isUndoAvailable()) << key;
        EXPECT_FALSE(view->document()->isModified()) << key;
    }

    // The document now differs from the stored bytes, so the shortcut for an unchanged description
    // must not apply.
    typeText(view, "X");
    store->Cancel();
    EXPECT_EQ(view->plainText(), text) << "an edited document is read again";
    store->MoveTo(2);
    EXPECT_EQ(view->plainText(), QStringLiteral("Hello bold world\nSecond žaluv"));
}

TEST_F(RichEditTest, TabInsertsATabAndEnterStartsAParagraphWithoutClosingTheDialog) {
    store->Append();
    typeText(view, "a");
    QTest::keyClick(view, Qt::Key_Tab);
    typeText(view, "b");
    QTest::keyClick(view, Qt::Key_Return);
    typeText(view, "c");
    EXPECT_TRUE(dialog.isVisible());
    // The focus is still here, so the Tab went into the text and did not move on to the line edit.
    EXPECT_TRUE(view->hasFocus());
    EXPECT_EQ(view->plainText(), "a\tb\nc");
    // Two blocks show that Enter began a paragraph; a line break within one block would give the
    // same plain text.
    EXPECT_EQ(view->document()->blockCount(), 2);
    store->Post();
    EXPECT_EQ(storedText(), "a\tb\nc") << field(db::kDescriptionField).AsBytes();
}

TEST_F(RichEditTest, ReadOnlyViewChangesNothingAndPassesTab) {
    add("a", kRtf);
    view->setReadOnly(true);
    typeText(view, "zz");
    QTest::keyClick(view, Qt::Key_Tab);
    EXPECT_EQ(store->State(), db::DataSetState::Browse);
    EXPECT_EQ(view->plainText(), QStringLiteral("Hello bold world\nSecond žaluv"));
    // A view that cannot take a tab character must let the key move the focus, or the keyboard
    // could not leave it.
    EXPECT_FALSE(view->hasFocus());
}

// Positions count a tab and a line break as one character each: "Pes" is at 0, the tab at 3, "pes"
// at 6, the two breaks at 9 and 10, and "PES" at 11 to 13, 14 in all.
TEST_F(RichEditTest, SelectionAndFindCountCharactersOfThePlainText) {
    add("a", "{\\rtf1 Pes\\tab a pes\\par\\line PES\\par }");
    const QString text = view->plainText();
    ASSERT_EQ(text, "Pes\ta pes\n\nPES");
    EXPECT_EQ(view->textLength(), 14);
    // The arguments after the text are a start and a length, not an end: 7 and 7 cover positions 7
    // to 13 and find the match at 11. The result is a position in the whole text.
    EXPECT_EQ(view->find("pes", 0, 14, {}), 0);
    EXPECT_EQ(view->find("pes", 1, 13, {}), 6);
    EXPECT_EQ(view->find("pes", 7, 7, {}), 11);
    // With the first option set, "PES" no longer matches "pes", and -1 says that nothing was
    // found.
    EXPECT_EQ(view->find("pes", 7, 7, {true, false}), -1);
    view->setSelection(11, 3);
    EXPECT_EQ(view->selectionStart(), 11);
    EXPECT_EQ(view->selectionLength(), 3);
    EXPECT_EQ(view->textCursor().selectedText(), "PES");
    view->setSelection(12, 100);  // cut at the end
    // From 12 on only two of the 14 characters are left.
    EXPECT_EQ(view->selectionLength(), 2);
}

TEST_F(RichEditTest, FontCommandTargetsTheSelectionOrTheDefaultFormat) {
    // Nothing selected: the format new text gets, the default one in an empty description.
    store->Append();
    QTextCharFormat target = view->fontFormat();
    EXPECT_EQ(target.font().family(), "MS Sans Serif");
    EXPECT_EQ(target.font().pointSize(), 8);
    // Drops the appended record, so that the next add starts from a store that is not being
    // edited.
    store->Cancel();
    add("a", kRtf);
    view->setSelection(0, 0);
    EXPECT_EQ(view->fontFormat().font().family(), "Arial") << "as typing at the caret gives";

    // Sets only the slant and the family. It is merged into the selected text, so "bold" keeps its
    // weight, as checked below.
    QTextCharFormat italic;
    italic.setFontItalic(true);
    italic.setFontFamilies({"Courier New"});
    view->setSelection(6, 4);  // "bold"
    view->setFontFormat(italic);
    EXPECT_EQ(store->State(), db::DataSetState::Edit);
    QTextCursor cursor(view->document());
    cursor.setPosition(7);
    EXPECT_TRUE(cursor.charFormat().fontItalic());
    EXPECT_EQ(cursor.charFormat().fontWeight(), QFont::Bold);
    // Reads the "e" of "Hello", outside the selection, which must not become italic.
    cursor.setPosition(2);
    EXPECT_FALSE(cursor.charFormat().fontItalic());
    EXPECT_TRUE(view->fontFormat().fontItalic());
    EXPECT_TRUE(view->fontFormat().font().bold());
    EXPECT_FALSE(view->defaultFormat().fontItalic());

    // No selection: the format at the caret, for the text typed next; the defaults stay.
    view->setSelection(0, 0);
    // Starts from the complete format at the caret and changes the size alone.
    QTextCharFormat big = view->fontFormat();
    big.setFontPointSize(20);
    view->setFontFormat(big);
    EXPECT_EQ(view->fontFormat().fontPointSize(), 20);
    EXPECT_EQ(view->defaultFormat().fontPointSize(), 8);
    cursor.setPosition(2);
    EXPECT_FALSE(cursor.charFormat().fontItalic());  // the text keeps its own format
    // \fs20 counts half points, so the text is at 10 points and cannot be mistaken for the new 20.
    EXPECT_NE(cursor.charFormat().fontPointSize(), 20);
}

TEST_F(RichEditTest, TypingIntoAnEmptyDescriptionUsesTheDefaultFont) {
    store->Append();
    // Giving the empty document its default font must not leave an undo step, or an undo could
    // take the font away before anything was typed.
    EXPECT_FALSE(view->document()->isUndoAvailable());
    typeText(view, "x");
    QTextCursor cursor(view->document());
    // Position 1 reads the "x" just typed.
    cursor.setPosition(1);
    EXPECT_EQ(cursor.charFormat().font().family(), "MS Sans Serif");
    EXPECT_EQ(cursor.charFormat().font().pointSize(), 8);
}

}  // namespace
