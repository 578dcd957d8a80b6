// The record editor dialog: key limit, picture commands, pop-up menus, the Font command and the
// keys of the description.
#include <QClipboard>
#include <QTest>
#include <QTextBlock>
#include <QTextCursor>

#include "EditorFixture.h"
#include "db/BuiltInSchema.h"
#include "db/PictureValue.h"

// Every test gets its own program through Start. Work in the dialog belongs in the lambda given to
// InDetail, which runs while the dialog is modal; what reached the store is checked after that
// call returns.
class DetailTest : public EditorTest {
  protected:
    void SetUp() override { Start(); }

    // Changes the one record with a picture through the dialog.
    void ChangeRecord(const std::function<void(TDetail&)>& action) {
        InDetail([&] { form().ZmenZaznam(); }, action);
    }
    bool MenuItemVisibleAndEnabled(QAction* item) { return item->isVisible() && item->isEnabled(); }
};

TEST_F(DetailTest, LayoutOfTheDialog) {
    EXPECT_EQ(detail().size(), TDetail::kClientSize);
    EXPECT_EQ(detail().pos(), TDetail::kFirstPosition);
    EXPECT_EQ(detail().windowTitle(), QStringLiteral("Detail"));
    EXPECT_TRUE(detail().ui.BitBtn1->isDefault());
    // The description has its vertical scroll bar, as in the main window.
    EXPECT_EQ(detail().ui.DBRichEdit1->verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOn);
    // The ampersands belong to the action text and mark the mnemonic letters, so this compares
    // order, wording and mnemonics.
    const QStringList captions{"Vy&střihni", "&Kopíruj", "&Vlož", "S&maž"};
    QStringList shown;
    for (QAction* item : detail().ObrPop->actions()) shown << item->text();
    EXPECT_EQ(shown, captions);
    // actions() lists hidden items and separators too, so the count does not depend on what
    // REPopNastav last showed.
    EXPECT_EQ(detail().REPop->actions().size(), 10);
    EXPECT_EQ(detail().REPop->actions()[9]->text(), QStringLiteral("&Font"));
}

TEST_F(DetailTest, KeyTakesAtMostFortyCharacters) {
    InDetail([&] { form().Pridaj_zaznam(); },
             [&](TDetail& d) {
                 // Type sends one key press per character, so the limit has to drop the 41st as it
                 // arrives. The letter takes two bytes in UTF-8 and one in CP1250: 40 of them fill
                 // the key only if the limit counts characters, not UTF-8 bytes.
                 Type(d.ui.DBEdit1, QString(41, u'ř'));
                 EXPECT_EQ(d.ui.DBEdit1->text(), QString(40, u'ř'));
                 QTest::mouseClick(d.ui.BitBtn1, Qt::LeftButton);
             });
    EXPECT_EQ(CurrentKey(), QString(40, u'ř'));
}

TEST_F(DetailTest, ClearingThePictureLastsOnlyOnOk) {
    AddRecord("obr", true);
    ChangeRecord([](TDetail& d) {
        // A failed ASSERT leaves only this lambda. InDetail then finds the dialog still open, adds
        // a failure and cancels it, so the modal loop ends and the test does not hang.
        ASSERT_TRUE(d.ui.DBImage1->hasPicture());
        QTest::mouseClick(d.ui.DelObr, Qt::LeftButton);
        EXPECT_FALSE(d.ui.DBImage1->hasPicture());
        QTest::mouseClick(d.ui.BitBtn2, Qt::LeftButton);
    });
    EXPECT_FALSE(cds().FieldByName(db::kPictureField).IsNull());
    EXPECT_TRUE(form().ui.DBImage1->isVisible());

    ChangeRecord([](TDetail& d) {
        QTest::mouseClick(d.ui.DelObr, Qt::LeftButton);
        QTest::mouseClick(d.ui.BitBtn1, Qt::LeftButton);
    });
    EXPECT_TRUE(cds().FieldByName(db::kPictureField).IsNull());
    EXPECT_FALSE(form().ui.DBImage1->isVisible());
    // With the picture hidden the description takes the freed room: 294 wide and 487 high from
    // (248, 64), so x runs to 541 and y to 550.
    EXPECT_EQ(form().ui.DBRichEdit1->geometry(), QRect(248, 64, 294, 487));
}

TEST_F(DetailTest, ClearingRemovesAPictureValueThatCannotBeShown) {
    AddRecord("zly", false);
    // A value without the picture header, and a bitmap file cut short after its first bytes.
    for (const std::string& bad :
         {std::string("not a picture value"), db::MakePictureValue("BM\x36\x00\x00\x00")}) {
        // The bad bytes go straight into the store. The second pass reuses the same record, whose
        // field the first pass has just cleared to null.
        cds().Edit();
        cds().FieldByName(db::kPictureField).SetBytes(bad);
        cds().Post();
        ChangeRecord([](TDetail& d) {
            // No picture together with a load error tells an undecodable value from an empty
            // field. DelObr must still clear it, so clearing cannot depend on hasPicture().
            ASSERT_FALSE(d.ui.DBImage1->hasPicture());
            ASSERT_FALSE(d.ui.DBImage1->loadError().isEmpty());
            QTest::mouseClick(d.ui.DelObr, Qt::LeftButton);
            QTest::mouseClick(d.ui.BitBtn1, Qt::LeftButton);
        });
        EXPECT_TRUE(cds().FieldByName(db::kPictureField).IsNull());
    }
}

TEST_F(DetailTest, PictureCommandsAndTheirMenu) {
    AddRecord("obr", false);
    QApplication::clipboard()->setText("only text");
    ChangeRecord([&](TDetail& d) {
        // No picture: the three picture commands are off, paste stays on.
        d.ObrPopNastav();
        EXPECT_FALSE(d.ui.Vystrihni2->isEnabled());
        EXPECT_FALSE(d.ui.Skopruj2->isEnabled());
        EXPECT_FALSE(d.ui.Sma2->isEnabled());
        EXPECT_TRUE(d.ui.Vlo2->isEnabled());
        d.ui.Vlo2->trigger();  // text only on the clipboard: nothing happens
        EXPECT_FALSE(d.ui.DBImage1->hasPicture());

        // 64 by 48 differs from the default 40 by 30 of SampleImage, so the size read back after
        // the cut identifies this very picture.
        QApplication::clipboard()->setImage(SampleImage(64, 48));
        d.ui.Vlo2->trigger();
        ASSERT_TRUE(d.ui.DBImage1->hasPicture());
        d.ObrPopNastav();
        for (QAction* item : d.ObrPop->actions()) EXPECT_TRUE(item->isEnabled());

        // Emptying the clipboard first means that the image found there afterwards can only come
        // from the cut.
        QApplication::clipboard()->clear();
        d.ui.Vystrihni2->trigger();
        EXPECT_FALSE(d.ui.DBImage1->hasPicture());
        EXPECT_EQ(QApplication::clipboard()->image().size(), QSize(64, 48));
        d.ui.Vlo2->trigger();
        QTest::mouseClick(d.ui.BitBtn1, Qt::LeftButton);
    });
    const std::string value = cds().FieldByName(db::kPictureField).AsBytes();
    EXPECT_EQ(db::ReadPictureValue(value).substr(0, 2), "BM");
    // The length is given because the literal holds zero bytes; without it the string would end
    // after the first byte.
    EXPECT_EQ(value.substr(0, 4), std::string("\x01\x00\x00\x01", 4)) << "picture header";
}

TEST_F(DetailTest, DescriptionMenuFollowsTheSelection) {
    AddRecord("popis", false);
    ChangeRecord([&](TDetail& d) {
        QTextEdit& edit = *d.ui.DBRichEdit1;
        edit.setFocus();
        Type(&edit, "Ahoj světe");
        // The item states are set by REPopNastav, not by the selection itself, so it is called
        // again after each change that is to be checked.
        d.REPopNastav();
        EXPECT_FALSE(d.ui.Vystrihni1->isEnabled());
        EXPECT_FALSE(d.ui.Skopruj1->isEnabled());
        EXPECT_FALSE(d.ui.Sma1->isEnabled());
        EXPECT_TRUE(d.ui.Oznavechno1->isVisible());
        EXPECT_FALSE(d.ui.Zruoznaenie1->isVisible());
        EXPECT_TRUE(d.ui.Zpt1->isEnabled());

        d.ui.Oznavechno1->trigger();
        d.REPopNastav();
        EXPECT_TRUE(d.ui.Vystrihni1->isEnabled());
        EXPECT_TRUE(d.ui.Sma1->isEnabled());
        EXPECT_FALSE(d.ui.Oznavechno1->isVisible());
        EXPECT_TRUE(d.ui.Zruoznaenie1->isVisible());

        // The text has ten characters. QTextCursor::clearSelection would leave the caret where it
        // stands, which is 10 after a forward select-all; the command has to move it to 0.
        d.ui.Zruoznaenie1->trigger();
        EXPECT_FALSE(edit.textCursor().hasSelection());
        EXPECT_EQ(edit.textCursor().position(), 0) << "collapses to the selection's start";

        edit.selectAll();
        // The deletion must be a single undo step, since one undo is expected to bring back all
        // ten characters.
        d.ui.Sma1->trigger();
        EXPECT_EQ(edit.toPlainText(), QString());
        d.ui.Zpt1->trigger();
        EXPECT_EQ(edit.toPlainText(), QStringLiteral("Ahoj světe"));
        QTest::mouseClick(d.ui.BitBtn1, Qt::LeftButton);
    });
    // The search stops before the accented letter, so it does not depend on how the RTF encodes
    // it.
    EXPECT_NE(cds().FieldByName(db::kDescriptionField).AsString().find("Ahoj sv"),
              std::string::npos);
}

TEST_F(DetailTest, TabAndEnterStayInTheDescription) {
    AddRecord("popis", false);
    ChangeRecord([&](TDetail& d) {
        QTextEdit& edit = *d.ui.DBRichEdit1;
        edit.setFocus();
        Type(&edit, "a");
        // Tab must insert a character instead of moving the focus, and Return must not reach
        // BitBtn1, the default button.
        QTest::keyClick(&edit, Qt::Key_Tab);
        Type(&edit, "b");
        QTest::keyClick(&edit, Qt::Key_Return);
        Type(&edit, "c");
        EXPECT_TRUE(d.isVisible()) << "Enter in the description does not close the dialog";
        // A soft line break would also read as "\n" in the plain text but stay in one block, so
        // the count of 2 proves a new paragraph.
        EXPECT_EQ(edit.document()->blockCount(), 2);
        EXPECT_EQ(edit.toPlainText(), QStringLiteral("a\tb\nc"));
        QTest::mouseClick(d.ui.BitBtn1, Qt::LeftButton);
    });
    // The written RTF shows the same text in the main window's view.
    EXPECT_EQ(form().ui.DBRichEdit1->toPlainText(), QStringLiteral("a\tb\nc"));
}

TEST_F(DetailTest, FontCommandTargetsSelectionOrDefaults) {
    AddRecord("font", false);
    ChangeRecord([&](TDetail& d) {
        QTextEdit& edit = *d.ui.DBRichEdit1;
        edit.setFocus();
        Type(&edit, "jedna dva");

        QFont bold(QStringLiteral("DejaVu Serif"), 14);
        bold.setBold(true);
        bold.setUnderline(true);
        // textCursor() returns a copy, so the selection of positions 0 to 5, "jedna", reaches the
        // editor only through setTextCursor.
        QTextCursor cursor = edit.textCursor();
        cursor.setPosition(0);
        cursor.setPosition(5, QTextCursor::KeepAnchor);
        edit.setTextCursor(cursor);
        // The answer is queued before the trigger because the command asks for it while it runs.
        dialogs.AnswerFont(forms::FontChoice{bold, Qt::red});
        d.ui.Font1->trigger();
        ASSERT_EQ(dialogs.questions().back().kind, forms::ScriptedDialogs::Kind::Font);

        QTextCursor probe(edit.document());
        // charFormat() describes the character before the position: 3 tests the "d" of "jedna", 8
        // the "v" of "dva", and 10 the "X" typed later.
        probe.setPosition(3);
        EXPECT_TRUE(probe.charFormat().font().bold());
        EXPECT_EQ(probe.charFormat().foreground().color(), QColor(Qt::red));
        probe.setPosition(8);
        EXPECT_FALSE(probe.charFormat().font().bold()) << "only the selection changes";

        // Cancel changes nothing. With no selection only the text typed next takes the font:
        // the text shown keeps its own, and what is typed keeps the new one when stored.
        dialogs.AnswerFont(std::nullopt);
        d.ui.Font1->trigger();
        cursor.clearSelection();
        cursor.movePosition(QTextCursor::End);
        edit.setTextCursor(cursor);
        QFont italic(QStringLiteral("DejaVu Sans"), 12);
        italic.setItalic(true);
        dialogs.AnswerFont(forms::FontChoice{italic, Qt::blue});
        d.ui.Font1->trigger();
        EXPECT_FALSE(dialogs.questions().back().font.font.bold())
            << "the dialog starts from the format at the caret";
        Type(&edit, "X");
        probe.setPosition(3);
        EXPECT_TRUE(probe.charFormat().font().bold()) << "the text keeps its own format";
        EXPECT_FALSE(probe.charFormat().font().italic());
        EXPECT_EQ(probe.charFormat().foreground().color(), QColor(Qt::red));
        probe.setPosition(8);
        EXPECT_NE(probe.charFormat().foreground().color(), QColor(Qt::blue));
        // A colour set on the widget's palette would repaint all text that has no colour of its
        // own, so the palette must stay as it was.
        EXPECT_NE(edit.palette().color(QPalette::Text), QColor(Qt::blue));
        probe.setPosition(10);
        EXPECT_TRUE(probe.charFormat().font().italic());
        EXPECT_EQ(probe.charFormat().foreground().color(), QColor(Qt::blue));
        QTest::mouseClick(d.ui.BitBtn1, Qt::LeftButton);
    });

    // Stored with its font, shown so in the main window.
    QTextCursor shown(form().ui.DBRichEdit1->document());
    shown.setPosition(10);
    EXPECT_EQ(form().ui.DBRichEdit1->toPlainText(), QStringLiteral("jedna dvaX"));
    EXPECT_TRUE(shown.charFormat().font().italic());
    EXPECT_EQ(shown.charFormat().foreground().color(), QColor(Qt::blue));
    shown.setPosition(8);
    EXPECT_FALSE(shown.charFormat().font().italic());
    EXPECT_NE(shown.charFormat().foreground().color(), QColor(Qt::blue));

    // Nothing carries over to another record.
    AddRecord("jiny", false);
    // The same TDetail object serves both records, so a typing format left from the last use would
    // show up in this first character.
    ChangeRecord([&](TDetail& d) {
        QTextEdit& edit = *d.ui.DBRichEdit1;
        edit.setFocus();
        Type(&edit, "y");
        QTextCursor probe(edit.document());
        probe.setPosition(1);
        EXPECT_FALSE(probe.charFormat().font().italic());
        EXPECT_NE(probe.charFormat().foreground().color(), QColor(Qt::blue));
        EXPECT_NE(edit.palette().color(QPalette::Text), QColor(Qt::blue));
        EXPECT_EQ(probe.charFormat().font().pointSize(), 8);
        QTest::mouseClick(d.ui.BitBtn1, Qt::LeftButton);
    });
}
