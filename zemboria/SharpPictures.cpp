#include "SharpPictures.h"

#include <QEvent>
#include <QFileInfo>
#include <QIcon>
#include <QLabel>
#include <QPainter>
#include <QPixmap>
#include <functional>

namespace zemboria {

namespace {

const QString kBanner = QStringLiteral(":/zemboria/banner.png");
const QString kBanner2x = QStringLiteral(":/zemboria/banner@2x.png");

class Refresh : public QObject {
  public:
    Refresh(QLabel* label, std::function<void()> update) : QObject(label), update_(update) {
        label->installEventFilter(this);
    }

  protected:
    bool eventFilter(QObject*, QEvent* event) override {
        // A move to a screen of another scale comes as a screen change with a show or resize.
        if (event->type() == QEvent::Resize || event->type() == QEvent::Show) update_();
        return false;
    }

  private:
    std::function<void()> update_;
};

}  // namespace

QImage BannerFor(QSize size, double pixelRatio) {
    QImage source(pixelRatio > 1 ? kBanner2x : kBanner);
    // Drawn in device pixels below; an "@2x" name would make it count as half its size.
    source.setDevicePixelRatio(1);
    const QSize pixels = (QSizeF(size) * pixelRatio).toSize();
    QImage strip(pixels.expandedTo(QSize(1, 1)), QImage::Format_RGB32);
    strip.setDevicePixelRatio(pixelRatio);
    if (source.isNull()) {
        strip.fill(Qt::white);
        return strip;
    }
    const QSize fitted = source.size().scaled(strip.size(), Qt::KeepAspectRatio);
    const QRect picture(
        QPoint((strip.width() - fitted.width()) / 2, (strip.height() - fitted.height()) / 2),
        fitted);
    QPainter painter(&strip);
    // Device pixels throughout: the edges and the picture meet without a seam.
    painter.scale(1 / pixelRatio, 1 / pixelRatio);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    const QImage left = source.copy(0, 0, 1, source.height());
    const QImage right = source.copy(source.width() - 1, 0, 1, source.height());
    painter.drawImage(QRect(0, 0, picture.left(), strip.height()), left);
    painter.drawImage(
        QRect(picture.right() + 1, 0, strip.width() - picture.right() - 1, strip.height()), right);
    // Above and below a picture narrowed to the strip's width: its top and bottom rows.
    painter.drawImage(QRect(picture.left(), 0, picture.width(), picture.top()),
                      source.copy(0, 0, source.width(), 1));
    painter.drawImage(QRect(picture.left(), picture.bottom() + 1, picture.width(),
                            strip.height() - picture.bottom() - 1),
                      source.copy(0, source.height() - 1, source.width(), 1));
    if (fitted == source.size())
        painter.drawImage(picture.topLeft(), source);
    else
        painter.drawImage(picture, source);
    return strip;
}

void KeepBannerProportions(QLabel* banner) {
    banner->setScaledContents(false);
    const auto update = [banner] {
        if (banner->size().isEmpty()) return;
        banner->setPixmap(
            QPixmap::fromImage(BannerFor(banner->size(), banner->devicePixelRatioF())));
    };
    new Refresh(banner, update);
    update();
}

QIcon SharpIcon(const QString& resource) {
    QIcon icon(resource);
    QString twice = resource;
    twice.insert(resource.lastIndexOf(u'.'), QStringLiteral("@2x"));
    if (QFileInfo::exists(twice)) icon.addFile(twice);
    return icon;
}

void ShowSharpIcon(QLabel* label, const QString& resource) {
    const auto update = [label, resource] {
        label->setPixmap(SharpIcon(resource).pixmap(label->size(), label->devicePixelRatioF()));
    };
    new Refresh(label, update);
    update();
}

}  // namespace zemboria
