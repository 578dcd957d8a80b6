/*
 * Lets the keyboard focus and open a label that otherwise knows only the mouse. An event filter on
 * the banner turns key presses into calls of the callback and keeps a transparent child widget,
 * which paints the focus frame, at the banner's size and up to date. Both helpers are children of
 * the banner and go with it.
 */
#include "BannerLink.h"

#include <QEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QStyleOptionFocusRect>

namespace zemboria {

namespace {

// Draws the focus frame over the banner's picture while the banner has the focus.
class FocusFrame : public QWidget {
  public:
    // The frame covers the whole banner, so it must let mouse events through for clicks to reach
    // the label.
    explicit FocusFrame(QLabel* banner) : QWidget(banner) {
        setAttribute(Qt::WA_TransparentForMouseEvents);
        setFocusPolicy(Qt::NoFocus);
    }

  protected:
    void paintEvent(QPaintEvent*) override {
        // The focus belongs to the banner; this widget never takes it.
        if (!parentWidget()->hasFocus()) return;
        QPainter painter(this);
        QStyleOptionFocusRect option;
        option.initFrom(this);
        option.rect = rect().adjusted(1, 1, -1, -1);
        style()->drawPrimitive(QStyle::PE_FrameFocusRect, &option, &painter, this);
    }
};

class KeyboardLink : public QObject {
  public:
    KeyboardLink(QLabel* banner, std::function<void()> open)
        : QObject(banner), frame_(new FocusFrame(banner)), open_(std::move(open)) {
        frame_->setGeometry(banner->rect());
        banner->installEventFilter(this);
    }

  protected:
    bool eventFilter(QObject*, QEvent* event) override {
        switch (event->type()) {
            case QEvent::Resize:
                frame_->setGeometry(frame_->parentWidget()->rect());
                break;
            case QEvent::FocusIn:
            case QEvent::FocusOut:
                // This only schedules a paint, which runs after the banner's focus has changed, so
                // hasFocus() gives the new state there.
                frame_->update();
                break;
            case QEvent::KeyPress: {
                auto* key = static_cast<QKeyEvent*>(event);
                const bool press = key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter ||
                                   key->key() == Qt::Key_Space;
                if (press && key->modifiers() == Qt::NoModifier) {
                    open_();
                    // The key is used up here; the other events go on to the banner.
                    return true;
                }
                break;
            }
            default:
                break;
        }
        return false;
    }

  private:
    FocusFrame* frame_;
    std::function<void()> open_;
};

}  // namespace

void MakeBannerKeyboardLink(QLabel* banner, QWidget* after, std::function<void()> open) {
    // Tab reaches the banner but a click does not move the focus to it, so the focus stays where
    // the user was working.
    banner->setFocusPolicy(Qt::TabFocus);
    QWidget::setTabOrder(after, banner);
    // The banner owns the link, so whatever `open` refers to must stay valid as long as the banner
    // lives.
    new KeyboardLink(banner, std::move(open));
}

}  // namespace zemboria
