// A picture view bound to a graphic field of the current record.
//
// It shows the bitmap of the field's picture value, stretched to the box or at its natural size
// centred (the part that fits). A value that is not a readable bitmap shows nothing and keeps the
// reader's message in loadError(). While it has the focus, Ctrl+C / Ctrl+Insert copy the picture
// to the clipboard, Ctrl+X / Shift+Delete cut it, Ctrl+V / Shift+Insert paste a bitmap from the
// clipboard. Cut, paste and clear put the store into edit state; the new picture is written on
// focus loss and before a post: a bitmap file behind the 8-byte picture header, or a value of
// zero length when the picture was cleared.
#pragma once

#include <QByteArray>
#include <QFrame>
#include <QImage>
#include <optional>
#include <string>

#include "controls/ControlDialogs.h"
#include "controls/FieldLink.h"

namespace db {
class DataSource;
}

namespace controls {

class DBImage : public QFrame, public ControlDialogs {
    Q_OBJECT
  public:
    explicit DBImage(QWidget* parent = nullptr);

    void setDataSource(db::DataSource* source);
    db::DataSource* dataSource() const { return link_.Source(); }
    void setDataField(const QString& name);
    QString dataField() const { return link_.fieldName(); }

    bool stretch() const { return stretch_; }
    void setStretch(bool stretch);

    // Whether a picture is shown, the picture, and the bitmap file it came from.
    bool hasPicture() const { return !picture_.isNull(); }
    const QImage& picture() const { return picture_; }
    const QByteArray& bitmapFile() const { return bitmap_; }
    // Why the current value shows no picture ("" when it read fine or is empty).
    const QString& loadError() const { return loadError_; }
    bool isChangePending() const { return link_.IsModified(); }

    // The picture commands. Each returns whether it did something: copy and cut need a picture,
    // paste a bitmap on the clipboard, clear a value (a picture, or one that cannot be shown).
    // Store errors pass on.
    bool copyToClipboard() const;
    bool cutToClipboard();
    bool pasteFromClipboard();
    bool clearPicture();

    QSize sizeHint() const override;

  protected:
    bool event(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;

  private:
    void load();
    void save();
    bool replacePicture(const QByteArray& bitmapFile, const QImage& picture);

    FieldLink link_;
    QImage picture_;
    QByteArray bitmap_;
    QString loadError_;
    // The stored value the picture shown was read from, while nothing has replaced it: the same
    // value again (a key search that stays on the record) is not decoded and painted again.
    std::optional<std::string> loadedValue_;
    bool stretch_ = false;
};

}  // namespace controls
