/*
 * Decodes a picture value into an image, paints it, and turns keyboard commands into pending
 * changes of the field. FieldLink drives the data side: it calls load() to fill the view and
 * save() to write it out. Cut, paste and clear all end in replacePicture(), which changes only the
 * members here and marks the link modified; the field itself waits for save(). The bitmap file and
 * the decoded image are kept as a pair, both set or both empty, and save() relies on that.
 */
#include "DBImage.h"

#include <QApplication>
#include <QClipboard>
#include <QKeyEvent>
#include <QMimeData>
#include <QPainter>
#include <QStyleOptionFocusRect>

#include "db/Field.h"
#include "db/PictureValue.h"
#include "pictures/BitmapCodec.h"

namespace controls {
namespace {

const QString kBitmapMime = QStringLiteral("image/bmp");

enum class PictureKey { None, Copy, Cut, Paste };

// The modifiers must match exactly, so Ctrl+Shift+C is no picture key. The keypad flag is masked
// out, so Insert on the numeric keypad counts like the main one.
PictureKey pictureKey(const QKeyEvent& event) {
    const auto mods = event.modifiers() & (Qt::ShiftModifier | Qt::ControlModifier |
                                           Qt::AltModifier | Qt::MetaModifier);
    const int key = event.key();
    if (mods == Qt::ControlModifier) {
        if (key == Qt::Key_C || key == Qt::Key_Insert) return PictureKey::Copy;
        if (key == Qt::Key_X) return PictureKey::Cut;
        if (key == Qt::Key_V) return PictureKey::Paste;
    }
    if (mods == Qt::ShiftModifier) {
        if (key == Qt::Key_Delete) return PictureKey::Cut;
        if (key == Qt::Key_Insert) return PictureKey::Paste;
    }
    return PictureKey::None;
}

}  // namespace

DBImage::DBImage(QWidget* parent)
    : QFrame(parent),
      link_(
          *this, [this] { load(); }, [this] { save(); }) {
    setFrameStyle(QFrame::Panel | QFrame::Sunken);
    setFocusPolicy(Qt::StrongFocus);
    setBackgroundRole(QPalette::Window);
    // The fill erases whatever a smaller or removed picture leaves uncovered.
    setAutoFillBackground(true);
}

void DBImage::setDataSource(db::DataSource* source) {
    link_.SetDataSource(source);
}

void DBImage::setDataField(const QString& name) {
    link_.setFieldName(name);
}

void DBImage::setStretch(bool stretch) {
    stretch_ = stretch;
    update();
}

QSize DBImage::sizeHint() const {
    return {105, 105};
}

// Reading the bytes comes before any member changes, so an exception there leaves the shown
// picture intact. Without a field the value stays unset, the early return is skipped and the view
// is emptied.
void DBImage::load() {
    const db::Field* field = link_.field();
    std::optional<std::string> value;
    if (field) value = field->AsBytes();
    if (value && value == loadedValue_) return;
    loadedValue_ = std::move(value);
    picture_ = QImage();
    bitmap_.clear();
    loadError_.clear();
    if (field) {
        // Decoding errors end up as text in loadError_, so an unreadable value does not stop the
        // move to its record.
        try {
            const std::string file = db::ReadPictureValue(*loadedValue_);
            bitmap_ = QByteArray(file.data(), qsizetype(file.size()));
            if (!bitmap_.isEmpty()) {
                picture_ = pictures::decodeBitmap(bitmap_);
                if (picture_.isNull()) loadError_ = QStringLiteral("Bitmap image is not valid");
            }
        } catch (const std::exception& e) {
            loadError_ = QString::fromUtf8(e.what());
        }
        // save() takes empty bytes to mean a cleared picture, and bytes without an image would
        // break the pair.
        if (picture_.isNull()) bitmap_.clear();
    }
    update();
}

void DBImage::save() {
    db::Field* field = link_.field();
    if (!field) return;
    if (bitmap_.isEmpty()) {
        field->Clear();
        return;
    }
    field->SetBytes(db::MakePictureValue(std::string_view(bitmap_.constData(), bitmap_.size())));
}

bool DBImage::replacePicture(const QByteArray& bitmapFile, const QImage& picture) {
    // Asked before anything is touched: a refusal leaves the picture and its pending state as they
    // were.
    if (!link_.field() || !link_.beginChange()) return false;
    // Forgetting the loaded value makes the next load() read the field again; otherwise a dropped
    // change would compare equal to it and the replacement would stay on screen.
    loadedValue_.reset();
    bitmap_ = bitmapFile;
    picture_ = picture;
    loadError_.clear();
    link_.Modified();
    update();
    return true;
}

bool DBImage::copyToClipboard() const {
    if (!hasPicture()) return false;
    auto* data = new QMimeData;
    data->setImageData(picture_);
    // The file itself too, so a paste here gets the same bytes back.
    data->setData(kBitmapMime, bitmap_);
    // The clipboard takes ownership of the data object, so it is not deleted here.
    QGuiApplication::clipboard()->setMimeData(data);
    return true;
}

bool DBImage::cutToClipboard() {
    // The change is begun before copying, so a refused cut does not overwrite the clipboard.
    if (!hasPicture() || !link_.field() || !link_.beginChange()) return false;
    copyToClipboard();
    return replacePicture({}, {});
}

// Tries the sources from most to least exact: bitmap bytes kept as they are, then a decoded image
// encoded anew, then other image formats. An unreadable source falls through to the next, but once
// one is readable the result of replacePicture() is final.
bool DBImage::pasteFromClipboard() {
    const QMimeData* data = QGuiApplication::clipboard()->mimeData();
    if (!data) return false;
    QImage image;
    if (data->hasFormat(kBitmapMime)) {
        const QByteArray file = data->data(kBitmapMime);
        image = pictures::decodeBitmap(file);
        if (!image.isNull()) return replacePicture(file, image);
    }
    if (data->hasImage()) {
        image = qvariant_cast<QImage>(data->imageData());
        const QByteArray file = pictures::encodeBitmap(image);
        if (!file.isEmpty()) return replacePicture(file, image);
    }
    // Where the platform offers no decoded image, the image formats as the other program put them.
    for (const QString& format : data->formats()) {
        if (!format.startsWith(QLatin1String("image/"))) continue;
        const QByteArray file = pictures::bitmapFileOf(data->data(format), &image);
        if (!file.isEmpty()) return replacePicture(file, image);
    }
    return false;
}

bool DBImage::clearPicture() {
    // A value that shows no picture because it cannot be read is cleared all the same.
    const db::Field* field = link_.field();
    if (!hasPicture() && (!field || field->IsNull())) return false;
    return replacePicture({}, {});
}

void DBImage::paintEvent(QPaintEvent* event) {
    QFrame::paintEvent(event);
    QPainter painter(this);
    const QRect area = contentsRect();
    if (hasPicture()) {
        painter.setClipRect(area);
        if (stretch_) {
            painter.setRenderHint(QPainter::SmoothPixmapTransform);
            // Fills the whole area without keeping the picture's proportions.
            painter.drawImage(area, picture_);
        } else {
            QRect target(QPoint(), picture_.size());
            // A picture 200 wide in an area spanning 0 to 99 is placed from -50 to 149, so the
            // clip shows its middle 100 columns and protects the frame.
            target.moveCenter(area.center());
            painter.drawImage(target, picture_);
        }
        painter.setClipping(false);
    }
    if (hasFocus()) {
        QStyleOptionFocusRect option;
        option.initFrom(this);
        option.rect = area;
        option.backgroundColor = palette().color(QPalette::Window);
        // Styles that hide focus frames until the keyboard is used would hide it after a click.
        option.state |= QStyle::State_KeyboardFocusChange;
        style()->drawPrimitive(QStyle::PE_FrameFocusRect, &option, &painter, this);
    }
}

bool DBImage::event(QEvent* event) {
    // The picture keys win over window shortcuts while the picture has the focus.
    if (event->type() == QEvent::ShortcutOverride &&
        pictureKey(*static_cast<QKeyEvent*>(event)) != PictureKey::None) {
        // Accepting the override makes Qt deliver the key as an ordinary press, which reaches
        // keyPressEvent() instead of triggering the shortcut.
        event->accept();
        return true;
    }
    return QFrame::event(event);
}

void DBImage::keyPressEvent(QKeyEvent* event) {
    switch (pictureKey(*event)) {
        case PictureKey::Copy:
            guarded([this] { copyToClipboard(); });
            break;
        case PictureKey::Cut:
            guarded([this] { cutToClipboard(); });
            break;
        case PictureKey::Paste:
            guarded([this] { pasteFromClipboard(); });
            break;
        case PictureKey::None:
            QFrame::keyPressEvent(event);
            return;
    }
    // A picture key counts as handled even when its command did nothing, so it does not travel on
    // to the parent.
    event->accept();
}

void DBImage::mousePressEvent(QMouseEvent* event) {
    setFocus(Qt::MouseFocusReason);
    QFrame::mousePressEvent(event);
}

void DBImage::focusInEvent(QFocusEvent* event) {
    QFrame::focusInEvent(event);
    update();
}

void DBImage::focusOutEvent(QFocusEvent* event) {
    QFrame::focusOutEvent(event);
    update();
    if (!link_.IsModified()) return;
    // When the write does not succeed, focus returns here and the user stays with the unwritten
    // picture.
    if (!guarded([this] { link_.UpdateRecord(); })) setFocus();
}

}  // namespace controls
