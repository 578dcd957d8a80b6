/*
 * Sets up the store that the control tests work on and the helpers that feed it. Keys enter as
 * Unicode, are stored as Windows-1250 bytes and come back through UTF-8 for comparison.
 */
#include "StoreFixture.h"

#include <QCoreApplication>
#include <QKeyEvent>
#include <QWidget>

#include "db/BuiltInSchema.h"
#include "pictures/BitmapCodec.h"
#include "text/Cp1250.h"

namespace {

// ZB_BIN_DIR in the environment wins over the folder compiled in; an empty value counts as unset.
std::filesystem::path binFolder() {
    const QByteArray env = qgetenv("ZB_BIN_DIR");
    return env.isEmpty() ? std::filesystem::path(ZB_TEST_BIN_DIR)
                         : std::filesystem::path(env.toStdString());
}

}  // namespace

// Engine, store and source each need the member before them, so their order in the class matters.
StoreTest::StoreTest()
    : engine(registry.path().toStdString(), binFolder()),
      store(db::ClientDataSet::MakeBuiltIn(engine, "cdsZB")),
      source(store.get()) {
    store->Open();
    // Set after Open, so scrolls does not count the opening.
    store->SetAfterScroll([this](db::ClientDataSet&) { ++scrolls; });
}

void StoreTest::add(const QString& key, const std::string& rtf, const std::string& picture) {
    store->Append();
    store->FieldByName(db::kKeyField).SetAsString(cp1250(key));
    // An empty argument leaves the field unset instead of writing a zero-length value.
    if (!rtf.empty()) store->FieldByName(db::kDescriptionField).SetBytes(rtf);
    if (!picture.empty()) store->FieldByName(db::kPictureField).SetBytes(picture);
    store->Post();
}

QString StoreTest::currentKey() const {
    return QString::fromStdString(
        text::cp1250::ToUtf8(store->FieldByName(db::kKeyField).AsString()));
}

QString StoreTest::keyAt(int64_t position) const {
    return QString::fromStdString(text::cp1250::ToUtf8(store->ValueAt(position, 0)));
}

std::string cp1250(const QString& text) {
    const auto bytes = text::cp1250::FromUtf8(text.toStdString());
    // The expectation does not stop the test; an unconvertible text goes on as an empty string.
    EXPECT_TRUE(bytes.has_value()) << text.toStdString();
    return bytes.value_or(std::string());
}

std::string bitmapFile(QColor color, QSize size) {
    QImage image(size, QImage::Format_RGB32);
    image.fill(color);
    // The white corner means the colour has to be read from another pixel.
    image.setPixelColor(0, 0, Qt::white);
    const QByteArray bytes = pictures::encodeBitmap(image);
    return bytes.toStdString();
}

void typeText(QWidget* widget, const QString& text) {
    // Going by code points keeps a surrogate pair in one key press.
    for (char32_t c : text.toUcs4()) {
        const QString one = QString::fromUcs4(&c, 1);
        QKeyEvent press(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, one);
        QCoreApplication::sendEvent(widget, &press);
        QKeyEvent release(QEvent::KeyRelease, Qt::Key_unknown, Qt::NoModifier, one);
        QCoreApplication::sendEvent(widget, &release);
    }
}
