#pragma once

#include <QObject>
#include <QPointer>
#include <QRect>
#include <QSize>
#include <QWidget>
#include <vector>

// Keeps the distance of chosen edges of child widgets to their parent's edges as the parent
// is resized. The shift is applied as a change to each child's current geometry, so geometry
// set at run time (the picture-pane layout rule) survives a resize.
class Anchors : public QObject {
  public:
    enum Edge { Left = 1, Top = 2, Right = 4, Bottom = 8 };

    // designSize: the parent's size for which the children's current geometry was laid out.
    Anchors(QWidget* parent, QSize designSize);

    // Edges not named follow the opposite edge: a control anchored left only keeps its width.
    void anchor(QWidget* child, int edges);

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    struct Entry {
        QPointer<QWidget> widget;
        int edges;
        QRect wanted;   // unclamped geometry, so shrinking and growing back does not drift
        QRect applied;  // what was last set; anything else means the geometry was set elsewhere
    };
    void shift(int dx, int dy);

    QWidget* parent_;
    QSize last_;
    std::vector<Entry> entries_;
};
