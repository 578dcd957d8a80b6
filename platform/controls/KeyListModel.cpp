/*
 * Shows one field of the store to a table view as a single column. rows_ is the row count last
 * announced to the view and changes only in reset() and sync(), between their begin and end calls,
 * while storeRows() asks what the store has now. Until the next sync() the two can differ.
 */
#include "KeyListModel.h"

#include <limits>

#include "db/ClientDataSet.h"
#include "richtext/QtString.h"

namespace controls {

KeyListModel::KeyListModel(QObject* parent) : QAbstractTableModel(parent) {}

void KeyListModel::setSource(db::ClientDataSet* dataSet, int fieldIndex) {
    dataSet_ = dataSet;
    fieldIndex_ = fieldIndex;
    reset();
}

void KeyListModel::setTitle(const QString& title) {
    title_ = title;
    emit headerDataChanged(Qt::Horizontal, 0, 0);
}

int KeyListModel::storeRows() const {
    if (!dataSet_ || !dataSet_->Active() || fieldIndex_ < 0) return 0;
    std::int64_t rows = dataSet_->RecordCount();
    // RecordCount() leaves out the blank record. With 3 stored records an insert gives 4 rows, and
    // row 3 is read from the store's edit buffer.
    if (dataSet_->State() == db::DataSetState::Insert) ++rows;
    // A view addresses rows with int; a larger collection shows its first rows only.
    return int(std::min<std::int64_t>(rows, std::numeric_limits<int>::max()));
}

void KeyListModel::reset() {
    beginResetModel();
    rows_ = storeRows();
    endResetModel();
}

void KeyListModel::sync() {
    const int rows = storeRows();
    if (rows > rows_) {
        // Qt wants the first and last new row, both inclusive: growing from 3 to 5 rows announces
        // 3 to 4.
        beginInsertRows({}, rows_, rows - 1);
        rows_ = rows;
        endInsertRows();
    } else if (rows < rows_) {
        beginRemoveRows({}, rows, rows_ - 1);
        rows_ = rows;
        endRemoveRows();
    }
    // A record inserted in the middle is announced as a row at the end, so the rows from there on
    // now show other records.
    if (rows_ > 0) emit dataChanged(index(0, 0), index(rows_ - 1, 0), {Qt::DisplayRole});
}

void KeyListModel::rowChanged(int row) {
    if (row >= 0 && row < rows_) emit dataChanged(index(row, 0), index(row, 0), {Qt::DisplayRole});
}

int KeyListModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : rows_;
}

int KeyListModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : 1;
}

QVariant KeyListModel::data(const QModelIndex& index, int role) const {
    if (role != Qt::DisplayRole || !index.isValid() || index.row() >= rows_) return {};
    if (!dataSet_ || !dataSet_->Active()) return {};
    ++fetches_;
    try {
        return richtext::StoredToQString(dataSet_->ValueAt(index.row(), fieldIndex_));
    } catch (const std::exception&) {
        // A row the store no longer has (the view asks before the next sync): show it empty.
        return {};
    }
}

QVariant KeyListModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation == Qt::Horizontal && section == 0 && role == Qt::DisplayRole) return title_;
    return QAbstractTableModel::headerData(section, orientation, role);
}

Qt::ItemFlags KeyListModel::flags(const QModelIndex& index) const {
    return index.isValid() ? Qt::ItemIsEnabled | Qt::ItemIsSelectable : Qt::NoItemFlags;
}

}  // namespace controls
