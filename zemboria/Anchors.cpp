/*
 * Moves and stretches child widgets as their parent is resized. An event filter on the parent
 * compares each new size with the last known one and hands the two differences to shift, which
 * treats the horizontal and vertical axes alike.
 */
#include "Anchors.h"

#include <QEvent>
#include <QResizeEvent>
#include <algorithm>

Anchors::Anchors(QWidget* parent, QSize designSize)
    : QObject(parent), parent_(parent), last_(designSize) {
    parent->installEventFilter(this);
}

void Anchors::anchor(QWidget* child, int edges) {
    entries_.push_back({child, edges, child->geometry(), child->geometry()});
}

bool Anchors::eventFilter(QObject* watched, QEvent* event) {
    if (watched == parent_ && event->type() == QEvent::Resize) {
        const QSize now = static_cast<QResizeEvent*>(event)->size();
        shift(now.width() - last_.width(), now.height() - last_.height());
        last_ = now;
    }
    return QObject::eventFilter(watched, event);
}

namespace {

// One axis: returns the new start and length for a move of the far parent edge by delta.
std::pair<int, int> follow(int start, int length, bool nearEdge, bool farEdge, int delta) {
    if (nearEdge && farEdge) return {start, length + delta};
    if (farEdge) return {start + delta, length};
    // Anchored to neither edge, the child moves by half the change: a parent 10 wider shifts it by
    // 5.
    if (!nearEdge) return {start + delta / 2, length};
    return {start, length};
}

}  // namespace

void Anchors::shift(int dx, int dy) {
    if (dx == 0 && dy == 0) return;
    for (Entry& e : entries_) {
        if (!e.widget) continue;
        // An untouched widget continues from the unclamped rectangle: width 20 shrunk by 30 is
        // remembered as -10 but set as 0, and growing by 30 gives 20 again.
        const QRect g = e.widget->geometry() == e.applied ? e.wanted : e.widget->geometry();
        auto [x, w] = follow(g.x(), g.width(), e.edges & Left, e.edges & Right, dx);
        auto [y, h] = follow(g.y(), g.height(), e.edges & Top, e.edges & Bottom, dy);
        e.wanted = QRect(x, y, w, h);
        e.widget->setGeometry(x, y, std::max(w, 0), std::max(h, 0));
        e.applied = e.widget->geometry();
    }
}
