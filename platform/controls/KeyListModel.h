// The rows of the key list: one column, one row per record in key order, plus the blank record
// after the last row while the store inserts. Values are read from the store by position when the
// view asks for them; the model keeps no copy of the collection.
#pragma once

#include <QAbstractTableModel>
#include <cstdint>

namespace db {
class ClientDataSet;
}

namespace controls {

class KeyListModel : public QAbstractTableModel {
    Q_OBJECT
  public:
    explicit KeyListModel(QObject* parent = nullptr);

    // Where rows come from; nullptr or a closed store gives no rows. Call sync() or reset() after
    // the store changed.
    void setSource(db::ClientDataSet* dataSet, int fieldIndex);

    void setTitle(const QString& title);
    const QString& title() const { return title_; }

    // Rebuilds everything (an open, close or load).
    void reset();
    // Follows a change of the collection: adds or removes rows at the end to match the store's
    // row count and marks every row changed, which the view redraws only where visible.
    void sync();
    // Marks one row changed (a value of the current record was written).
    void rowChanged(int row);

    // How many values the view has read from the store so far.
    std::int64_t fetchCount() const { return fetches_; }

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;

  private:
    int storeRows() const;

    db::ClientDataSet* dataSet_ = nullptr;
    int fieldIndex_ = -1;
    int rows_ = 0;
    QString title_;
    mutable std::int64_t fetches_ = 0;
};

}  // namespace controls
