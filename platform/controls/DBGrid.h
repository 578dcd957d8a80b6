// The key list: a read-only table of one field of every record, in key order, that follows and
// moves the store's current record.
//
// The rows come from KeyListModel, which reads only the rows on screen. Clicking or arrowing to a
// row makes its record current (a pending change is resolved first). Tab and Shift+Tab move to the
// next and previous record inside the list; Ctrl+Delete deletes the current record after the
// "Delete record?" question. Nothing edits or adds a record. The current row stays highlighted
// when the list has no focus. A record found by the key search is shown in the middle row.
#pragma once

#include <QTableView>
#include <memory>

#include "controls/ControlDialogs.h"

namespace db {
class DataSource;
}

namespace controls {

class KeyListModel;

class DBGrid : public QTableView, public ControlDialogs {
    Q_OBJECT
  public:
    explicit DBGrid(QWidget* parent = nullptr);
    ~DBGrid() override;

    void setDataSource(db::DataSource* source);
    db::DataSource* dataSource() const;
    // The field of the one column.
    void setDataField(const QString& name);
    QString dataField() const;

    void setColumnTitle(const QString& title);
    QString columnTitle() const;
    void setColumnWidth(int width);
    int columnWidth() const;

    KeyListModel& keyModel() const { return *model_; }

    // Moves the current record by `step` rows (Tab, Shift+Tab); stays at either end.
    void moveBy(int step);
    // Ctrl+Delete: asks, then deletes the current record; nothing on an empty collection.
    void confirmDelete();

  signals:
    // A double click anywhere in the list, also on an empty one.
    void doubleClick();

  protected:
    bool event(QEvent* event) override;
    void changeEvent(QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void currentChanged(const QModelIndex& current, const QModelIndex& previous) override;
    void keyboardSearch(const QString& search) override;

  private:
    class Link;
    friend class Link;

    void fitRowHeight();
    void unlinkHeaderFromSelection();
    void rebind();
    void followCollection();
    void followRecord(bool centre);
    void followValue();
    void showCurrent(bool centre);
    void placeRow(int row, ScrollHint hint);
    int storeRow() const;

    std::unique_ptr<Link> link_;
    KeyListModel* model_;
    QString fieldName_;
    int fieldIndex_ = -1;
    int columnWidth_ = 64;
    bool following_ = false;
};

}  // namespace controls
