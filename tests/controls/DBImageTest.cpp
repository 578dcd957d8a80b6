/*
 * Tests the picture control against a store: what it shows for a stored value, how it paints, and
 * what the clipboard keys do to the record. Tests put records in with add, which makes the new
 * record current so that the control loads it, then drive the control by keys, clicks or direct
 * calls and compare it with the store's state and bytes. A change in the control first puts the
 * store into Edit or Insert state, and the field gets the new value only at a focus loss or a
 * post, so the order of these steps matters to the checks.
 */
#include <QApplication>
#include <QBuffer>
#include <QClipboard>
#include <QLineEdit>
#include <QMimeData>
#include <QTest>
#include <QVBoxLayout>

#include "StoreFixture.h"
#include "controls/DBImage.h"
#include "db/BuiltInSchema.h"
#include "db/PictureValue.h"
#include "pictures/BitmapCodec.h"

namespace {

// Holds the control in a shown window beside a line edit, which is there to take the focus when a
// test needs the image to be without it.
class ImageTest : public StoreTest {
  protected:
    void SetUp() override {
        auto* layout = new QVBoxLayout(&window);
        image = new controls::DBImage(&window);
        other = new QLineEdit(&window);
        layout->addWidget(image);
        layout->addWidget(other);
        image->setDialogs(&dialogs);
        image->setDataSource(&source);
        image->setDataField(db::kPictureField);
        // The painting test needs a box well above 10 by 10 and below 400 by 400, so that one of
        // its pictures leaves a margin and the other is cropped.
        image->setMinimumSize(169, 129);
        window.show();
        window.activateWindow();
        // Widgets report and receive focus only in an active window. A failure here skips the test
        // body, so the focus checks never run against an inactive window.
        ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
        // The clipboard is shared by the whole process, so an image left by an earlier test could
        // otherwise be pasted here.
        QGuiApplication::clipboard()->clear();
    }

    // Leaves the focus on the image afterwards. The cut test relies on that: moving the focus to
    // the line edit is then a real focus loss, which writes the picture.
    void press(Qt::Key key, Qt::KeyboardModifiers mods) {
        image->setFocus();
        QTest::keyClick(image, key, mods);
    }

    // Reads the field, not the control, so a pasted picture appears here only once it has been
    // written.
    std::string picture() { return field(db::kPictureField).AsBytes(); }

    // Owns both widgets as their parent. Members of the derived class are destroyed before the
    // StoreTest base, so the control goes first and the base after it.
    QWidget window;
    controls::DBImage* image = nullptr;
    QLineEdit* other = nullptr;
};

TEST_F(ImageTest, ShowsTheBitmapOfEachPictureValueForm) {
    const std::string bmp = bitmapFile(Qt::red, {7, 4});
    struct Case {
        const char* name;
        std::string value;
        bool shown;
        QString error;
    };
    // The two bad values fail at different points: the first lacks the BM signature, the second
    // has it but does not decode. Both must end in the same error text.
    const std::vector<Case> cases = {
        {"with header", db::MakePictureValue(bmp), true, ""},
        {"bare bitmap file", bmp, true, ""},
        {"not a bitmap", "GIF89a junk", false, "Bitmap image is not valid"},
        {"BM then junk", "BM this is no bitmap", false, "Bitmap image is not valid"},
    };
    for (const Case& c : cases) {
        add(c.name, {}, c.value);
        EXPECT_EQ(image->hasPicture(), c.shown) << c.name;
        EXPECT_EQ(image->loadError(), c.error) << c.name;
        if (c.shown) {
            // Unequal sides, so that a swap of width and height would show.
            EXPECT_EQ(image->picture().size(), QSize(7, 4)) << c.name;
        }
        image->repaint();  // paints without a picture too
    }
    // A record without a picture is not an error: nothing is shown and the error text of the last
    // bad value is gone.
    add("none");
    EXPECT_FALSE(image->hasPicture());
    EXPECT_TRUE(image->loadError().isEmpty());
    // Bad values are reported through loadError alone; browsing over them must not open a message.
    EXPECT_TRUE(dialogs.messages().empty());
}

// The focus frame shows whenever the picture has the focus, however it came: a mouse click too,
// not only Tab (the style draws it only after keyboard moves unless asked to).
TEST_F(ImageTest, ShowsItsFocusFrameAfterAMouseClick) {
    add("s", {}, db::MakePictureValue(bitmapFile(Qt::red, {7, 4})));
    // Moves the focus away first, so that the reference grab is certain to be without a frame.
    QTest::mouseClick(other, Qt::LeftButton);
    ASSERT_TRUE(other->hasFocus());
    const QImage unfocused = image->grab().toImage();
    QTest::mouseClick(image, Qt::LeftButton);
    ASSERT_TRUE(image->hasFocus());
    const QImage focused = image->grab().toImage();
    EXPECT_NE(focused, unfocused) << "no focus frame after a click";
    QTest::mouseClick(other, Qt::LeftButton);
    // Comparing the whole grab shows that the frame is removed completely and that the picture
    // under it is unchanged.
    EXPECT_EQ(image->grab().toImage(), unfocused);
}

// Stretched, the picture fills the box; at natural size it is centred, and a larger picture shows
// its middle part.
TEST_F(ImageTest, PaintsStretchedOrCentredAtNaturalSize) {
    // Red in columns 0 to 199 and green from 200 on, so the seam lies in the middle of the picture
    // and shows where a centred crop is taken from.
    QImage halves(400, 400, QImage::Format_RGB32);
    halves.fill(Qt::red);
    for (int y = 0; y < 400; ++y)
        for (int x = 200; x < 400; ++x) halves.setPixelColor(x, y, Qt::green);
    QImage small(10, 10, QImage::Format_RGB32);
    small.fill(Qt::blue);
    add("halves", {}, db::MakePictureValue(pictures::encodeBitmap(halves).toStdString()));
    add("small", {}, db::MakePictureValue(pictures::encodeBitmap(small).toStdString()));
    other->setFocus();  // no focus frame in the way
    const QRect area = image->contentsRect();
    // Grabs the control anew at every call, so it sees the effect of the last setStretch or move.
    // Widget coordinates serve as image coordinates, which holds at a device pixel ratio of 1.
    const auto pixel = [&](QPoint at) { return image->grab().toImage().pixelColor(at); };
    const QPoint inset(3, 3);

    image->setStretch(false);
    EXPECT_EQ(pixel(area.center()), QColor(Qt::blue));
    // A 10 by 10 picture in a box at least 169 wide leaves more than 70 pixels free on either
    // side, so a point 3 pixels in from the corner is background.
    EXPECT_EQ(pixel(area.topLeft() + inset), image->palette().color(QPalette::Window));
    image->setStretch(true);
    EXPECT_EQ(pixel(area.topLeft() + inset), QColor(Qt::blue));
    EXPECT_EQ(pixel(area.bottomRight() - inset), QColor(Qt::blue));

    // Back to the two-coloured picture, which was added first.
    store->MoveTo(0);
    image->setStretch(false);
    // Ten pixels to either side of the centre keep clear of the seam, so rounding in the centring
    // cannot change the colour found.
    EXPECT_EQ(pixel(area.center() - QPoint(10, 0)), QColor(Qt::red));
    EXPECT_EQ(pixel(area.center() + QPoint(10, 0)), QColor(Qt::green));
    // Red in the corner also rules out a picture drawn from its own top left corner only if the
    // centre checks hold too: there the seam would be at column 200 of the box.
    EXPECT_EQ(pixel(area.topLeft() + inset), QColor(Qt::red));
}

TEST_F(ImageTest, CopyAndPasteCarryTheBitmapByteForByte) {
    const std::string bmp = bitmapFile(Qt::blue);
    add("a", {}, db::MakePictureValue(bmp));
    add("b");
    store->MoveTo(0);
    press(Qt::Key_C, Qt::ControlModifier);
    EXPECT_EQ(store->State(), db::DataSetState::Browse);  // copying changes nothing
    // The cast gives a null image, of size 0 by 0, if the clipboard holds none, so the size check
    // below covers that as well.
    const QImage copied =
        qvariant_cast<QImage>(QGuiApplication::clipboard()->mimeData()->imageData());
    EXPECT_EQ(copied.size(), QSize(5, 3));

    store->MoveTo(1);
    EXPECT_FALSE(image->hasPicture());
    press(Qt::Key_Insert, Qt::ShiftModifier);
    EXPECT_EQ(store->State(), db::DataSetState::Edit);
    EXPECT_TRUE(image->hasPicture());
    EXPECT_TRUE(field(db::kPictureField).IsNull());  // written at the post, not before
    store->Post();
    // Record 1, column 2 is the picture of "b". It must equal the value made from the original
    // file, so the bytes were not encoded anew on the way.
    EXPECT_EQ(store->ValueAt(1, 2), db::MakePictureValue(bmp));
}

TEST_F(ImageTest, CutClearsThePictureAndThePostStoresZeroLength) {
    const std::string bmp = bitmapFile(Qt::green);
    add("a", {}, db::MakePictureValue(bmp));
    press(Qt::Key_X, Qt::ControlModifier);
    EXPECT_EQ(store->State(), db::DataSetState::Edit);
    EXPECT_FALSE(image->hasPicture());
    const QMimeData* clip = QGuiApplication::clipboard()->mimeData();
    EXPECT_TRUE(clip->hasImage());
    // The clipboard offers the file's own bytes beside the decoded image; pasting them back is
    // what keeps the picture identical.
    EXPECT_EQ(clip->data("image/bmp").toStdString(), bmp);
    store->Post();
    EXPECT_TRUE(field(db::kPictureField).IsNull());
    EXPECT_TRUE(store->IsNullAt(0, 2));

    // Paste it back with Ctrl+V: the same bytes as before the cut.
    press(Qt::Key_V, Qt::ControlModifier);
    other->setFocus();  // focus loss writes
    // Checked before the post, so it is the focus loss that wrote the value and not the post.
    EXPECT_EQ(picture(), db::MakePictureValue(bmp));
    store->Post();
    EXPECT_EQ(store->ValueAt(0, 2), db::MakePictureValue(bmp));
}

// A key search that stays on the record, or moves to another with the same value, does not read,
// decode or paint the picture again; after a change is cancelled the record's picture is back.
TEST_F(ImageTest, TheSamePictureAgainIsNotReadAgain) {
    const std::string green = db::MakePictureValue(bitmapFile(Qt::green));
    const std::string blue = bitmapFile(Qt::blue);
    add("a", {}, green);
    add("b", {}, green);
    add("c", {}, db::MakePictureValue(blue));
    ASSERT_TRUE(store->Locate(db::kKeyField, "b", {true, true}));
    // Handles the paints still pending from the adds and the first search, which would otherwise
    // be counted below.
    QApplication::processEvents();
    struct PaintCount : QObject {
        int paints = 0;
        // Adds 1 for a paint event and 0 for others. Returning false lets the event go on to the
        // control, so counting does not stop the painting.
        bool eventFilter(QObject*, QEvent* event) override {
            paints += event->type() == QEvent::Paint;
            return false;
        }
    } count;
    image->installEventFilter(&count);
    // The first search stays on "b", the second moves to "a" with the same bytes, the third moves
    // back.
    for (const char* key : {"b", "a", "b"}) {
        ASSERT_TRUE(store->Locate(db::kKeyField, key, {true, true}));
        QApplication::processEvents();
    }
    EXPECT_EQ(count.paints, 0);
    ASSERT_TRUE(store->Locate(db::kKeyField, "c", {true, true}));
    QApplication::processEvents();
    EXPECT_EQ(count.paints, 1) << "another picture";
    EXPECT_EQ(image->bitmapFile().toStdString(), blue);

    // The cut leaves the control without a picture while the stored value is unchanged. The cancel
    // must therefore load again, although the record's bytes are those loaded last.
    press(Qt::Key_Delete, Qt::ShiftModifier);
    ASSERT_FALSE(image->hasPicture());
    store->Cancel();
    ASSERT_TRUE(image->hasPicture());
    EXPECT_EQ(image->bitmapFile().toStdString(), blue);
}

TEST_F(ImageTest, ShiftDeleteAndCtrlInsertAreCutAndCopy) {
    add("a", {}, db::MakePictureValue(bitmapFile(Qt::green)));
    press(Qt::Key_Insert, Qt::ControlModifier);
    EXPECT_EQ(store->State(), db::DataSetState::Browse);
    EXPECT_TRUE(QGuiApplication::clipboard()->mimeData()->hasImage());
    press(Qt::Key_Delete, Qt::ShiftModifier);
    EXPECT_FALSE(image->hasPicture());
    EXPECT_EQ(store->State(), db::DataSetState::Edit);
    store->Cancel();
    EXPECT_TRUE(image->hasPicture());  // a cancel brings the record's picture back
}

TEST_F(ImageTest, PasteTakesAForeignImageAsABitmap) {
    add("a");
    QImage png(9, 2, QImage::Format_ARGB32);
    png.fill(Qt::magenta);
    QGuiApplication::clipboard()->setImage(png);
    ASSERT_TRUE(image->pasteFromClipboard());
    store->Post();
    const std::string stored = db::ReadPictureValue(field(db::kPictureField).AsBytes());
    EXPECT_TRUE(db::IsBitmapFile(stored));
    EXPECT_EQ(pictures::decodeBitmap(QByteArray::fromStdString(stored)).size(), QSize(9, 2));
    // The length 4 is needed: without it the string would end at the first zero byte and hold one
    // character.
    EXPECT_EQ(field(db::kPictureField).AsBytes().substr(0, 4), std::string("\x01\x00\x00\x01", 4));
}

// Linux clipboards rarely carry BMP: any image format Qt reads is taken and stored as a bitmap;
// what does not decode as an image is refused and leaves the record alone.
TEST_F(ImageTest, PasteTakesImageFormatsAndRefusesTheRest) {
    // Within this test the name means this image and hides the data source that SetUp binds.
    QImage source(5, 3, QImage::Format_RGB32);
    source.fill(Qt::darkCyan);
    auto encoded = [&](const char* format) {
        QByteArray bytes;
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::WriteOnly);
        source.save(&buffer, format);
        return bytes;
    };
    const struct {
        const char* mime;
        QByteArray bytes;
        bool taken;
    } cases[] = {
        {"image/png", encoded("PNG"), true},
        {"image/jpeg", encoded("JPEG"), true},
        {"image/png", "not a png at all", false},
        {"text/plain", "BM text that looks like a bitmap", false},
        {"text/uri-list", "file:///tmp/picture.png\r\n", false},
    };
    int row = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.mime);
        // An encoder missing from the Qt installation would give empty bytes; stopping here keeps
        // that apart from a refused paste.
        ASSERT_FALSE(c.bytes.isEmpty());
        // A new record for every case, so a picture taken in one case cannot hide a failure in the
        // next.
        add(QString::number(++row));
        // The clipboard takes ownership in setMimeData, so the test must not delete it.
        auto* data = new QMimeData;
        data->setData(c.mime, c.bytes);
        QGuiApplication::clipboard()->setMimeData(data);
        EXPECT_EQ(image->pasteFromClipboard(), c.taken);
        if (!c.taken) {
            EXPECT_EQ(store->State(), db::DataSetState::Browse);
            EXPECT_TRUE(field(db::kPictureField).IsNull());
            continue;
        }
        store->Post();
        const std::string stored = db::ReadPictureValue(picture());
        EXPECT_TRUE(db::IsBitmapFile(stored));
        // Only the size is compared, since JPEG does not keep the exact colours.
        EXPECT_EQ(pictures::decodeBitmap(QByteArray::fromStdString(stored)).size(), QSize(5, 3));
    }
}

// Text on the clipboard and no picture in the record: paste finds no image, and copy and cut find
// nothing to take. Copy and cut must also leave the clipboard text in place rather than empty it.
TEST_F(ImageTest, CommandsWithoutTheirMaterialDoNothing) {
    add("a");
    QGuiApplication::clipboard()->setText("only text");
    press(Qt::Key_V, Qt::ControlModifier);
    press(Qt::Key_C, Qt::ControlModifier);
    press(Qt::Key_X, Qt::ControlModifier);
    EXPECT_FALSE(image->clearPicture());
    EXPECT_EQ(store->State(), db::DataSetState::Browse);
    EXPECT_EQ(QGuiApplication::clipboard()->text(), "only text");
    EXPECT_TRUE(dialogs.messages().empty());
}

TEST_F(ImageTest, ClearDropsThePictureOfTheRecord) {
    add("a", {}, db::MakePictureValue(bitmapFile(Qt::gray)));
    // Returns true because there was a picture to drop; on an empty record it returns false and
    // starts no edit.
    ASSERT_TRUE(image->clearPicture());
    store->Post();
    EXPECT_TRUE(field(db::kPictureField).IsNull());
}

// With no record to edit, the paste has to open a new one, hence Insert and not Edit.
TEST_F(ImageTest, PasteIntoAnEmptyCollectionStartsAnInsert) {
    QImage img(3, 3, QImage::Format_RGB32);
    img.fill(Qt::black);
    QGuiApplication::clipboard()->setImage(img);
    ASSERT_TRUE(image->pasteFromClipboard());
    EXPECT_EQ(store->State(), db::DataSetState::Insert);
    EXPECT_TRUE(image->hasPicture());
}

}  // namespace
