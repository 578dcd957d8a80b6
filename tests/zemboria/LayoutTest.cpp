// The picture-pane layout rule and the window's resize behaviour.
#include <QClipboard>
#include <QTest>

#include "EditorFixture.h"
#include "db/BuiltInSchema.h"

namespace {

// Checks where the picture, the description, the key list and the banner lie in the main window,
// in exact pixels. The tests add records with and without a picture, move between them or resize
// the form, and then read the geometry of the controls. With a picture the description starts
// below it; without one it also takes the picture's space. In both cases it ends at the top of the
// banner.
struct Pane {
    bool pictureShown;
    QRect description;
};

Pane PaneOf(TForm1& form) {
    return {form.ui.DBImage1->isVisible(), form.ui.DBRichEdit1->geometry()};
}

}  // namespace

TEST_F(EditorTest, LayoutFollowsThePictureOfTheCurrentRecord) {
    Start();
    AddRecord("a", true);
    AddRecord("b", false);
    AddRecord("c", true);
    // Both descriptions end at 551: 217 + 334 with the picture and 64 + 487 without it. The tops
    // differ by 153, the height of the picture.
    const Pane with{true, QRect(248, 217, 294, 334)};
    const Pane without{false, QRect(248, 64, 294, 487)};

    const struct {
        int64_t position;
        const Pane& expected;
    } moves[] = {{0, with}, {1, without}, {2, with}, {1, without}, {0, with}};
    // The moves enter each layout from the other one, so a change that is made but not undone
    // shows. `expected` refers to the two panes above, which outlive the loop.
    for (const auto& move : moves) {
        SCOPED_TRACE(move.position);
        cds().MoveTo(move.position);
        const Pane pane = PaneOf(form());
        EXPECT_EQ(pane.pictureShown, move.expected.pictureShown);
        EXPECT_EQ(pane.description, move.expected.description);
        EXPECT_EQ(form().ui.DBImage1->geometry(), QRect(248, 64, 294, 153));
    }
}

TEST_F(EditorTest, LayoutAfterResizeUsesCurrentSizes) {
    Start();
    AddRecord("a", true);
    AddRecord("b", false);
    form().resize(form().width() + 100, form().height() + 60);
    QCoreApplication::processEvents();
    ASSERT_EQ(form().ui.ClientArea->size(), QSize(644, 648));

    // The growth of 100 x 60 is on top of a client area of 544 x 588. The banner takes 37 of the
    // 648 pixels, so it starts at 611 and the list gets 611 - 64 = 547.
    EXPECT_EQ(form().ui.DBGrid1->geometry(), QRect(0, 64, 249, 547));
    EXPECT_EQ(form().ui.Image1->geometry(), QRect(0, 611, 644, 37));
    cds().MoveTo(0);
    EXPECT_EQ(form().ui.DBImage1->geometry(), QRect(248, 64, 394, 153));
    EXPECT_EQ(form().ui.DBRichEdit1->geometry(), QRect(248, 217, 394, 394));
    cds().MoveTo(1);
    EXPECT_EQ(form().ui.DBRichEdit1->geometry(), QRect(248, 64, 394, 547));

    // Shrinking far below the design size and growing back returns to the same layout.
    const QSize large = form().size();
    // A layout that added up differences from step to step could lose pixels at this small size
    // and not get them back.
    form().resize(200, 200);
    QCoreApplication::processEvents();
    form().resize(large);
    QCoreApplication::processEvents();
    EXPECT_EQ(form().ui.DBRichEdit1->geometry(), QRect(248, 64, 394, 547));
}

// The key list and the description end where the banner begins, so nothing of theirs (the
// sideways scroll bar, the lower arrows, the last line) lies under it.
TEST_F(EditorTest, KeyListAndDescriptionEndAtTheBannersTopAtEverySize) {
    Start();
    AddRecord("a", true);
    AddRecord("b", false);
    const QSize design = form().size();
    for (const QSize grow : {QSize(0, 0), QSize(100, 60), QSize(-40, -150), QSize(400, 333)}) {
        form().resize(design + grow);
        QCoreApplication::processEvents();
        for (const int64_t record : {0, 1}) {
            SCOPED_TRACE(testing::Message() << "grown by " << grow.width() << "x" << grow.height()
                                            << ", record " << record);
            cds().MoveTo(record);
            const QRect banner = form().ui.Image1->geometry();
            // QRect::bottom() is top + height - 1, so one is added to get the first row below the
            // control.
            EXPECT_EQ(banner.bottom() + 1, form().ui.ClientArea->height());
            EXPECT_EQ(form().ui.DBGrid1->geometry().bottom() + 1, banner.top());
            EXPECT_EQ(form().ui.DBRichEdit1->geometry().bottom() + 1, banner.top());
        }
    }
}

TEST_F(EditorTest, AddWithPictureShowsThePictureViewAtOnce) {
    Start();
    AddRecord("bez", false);
    EXPECT_FALSE(form().ui.DBImage1->isVisible());
    // The image has to be on the clipboard before the dialog's AddObr button is clicked below.
    QApplication::clipboard()->setImage(SampleImage());
    InDetail([&] { form().Pridaj_zaznam(); },
             [&](TDetail& d) {
                 // The blank record is current while the dialog is open: no picture pane.
                 EXPECT_FALSE(form().ui.DBImage1->isVisible());
                 Type(d.ui.DBEdit1, "s obrázkem");
                 QTest::mouseClick(d.ui.AddObr, Qt::LeftButton);
                 EXPECT_TRUE(d.ui.DBImage1->hasPicture());
                 QTest::mouseClick(d.ui.BitBtn1, Qt::LeftButton);
             });
    EXPECT_EQ(CurrentKey(), QStringLiteral("s obrázkem"));
    EXPECT_FALSE(cds().FieldByName(db::kPictureField).IsNull());
    EXPECT_TRUE(form().ui.DBImage1->isVisible());
    EXPECT_EQ(form().ui.DBRichEdit1->geometry(), QRect(248, 217, 294, 334));
}
