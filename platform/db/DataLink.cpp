/*
 * Keeps links, sources and the store connected in both directions: a link registers with its
 * source and the source with its store, and a link reaches the store only through its source.
 * SetDataSource and SetDataSet change both ends of a connection first and call ActiveChanged last,
 * so the hook sees the new state.
 */
#include "DataLink.h"

#include <algorithm>

#include "ClientDataSet.h"

namespace db {

DataLink::~DataLink() {
    if (source_) source_->Detach(this);
}

void DataLink::SetDataSource(DataSource* source) {
    if (source == source_) return;
    if (source_) source_->Detach(this);
    source_ = source;
    if (source_) source_->Attach(this);
    // A pending change was meant for the old source, so it is dropped, not carried into the new
    // one.
    modified_ = false;
    ActiveChanged();
}

ClientDataSet* DataLink::DataSet() const {
    return source_ ? source_->DataSet() : nullptr;
}

bool DataLink::Active() const {
    const ClientDataSet* ds = DataSet();
    return ds && ds->Active();
}

bool DataLink::Edit() {
    ClientDataSet* ds = DataSet();
    if (!ds || !ds->Active()) return false;
    if (ds->State() == DataSetState::Browse) ds->Edit();
    return ds->State() == DataSetState::Insert || ds->State() == DataSetState::Edit;
}

void DataLink::UpdateRecord() {
    if (!modified_) return;
    UpdateData();
    // Cleared last, so the mark survives when UpdateData throws.
    modified_ = false;
}

DataSource::DataSource(ClientDataSet* dataSet) {
    SetDataSet(dataSet);
}

DataSource::~DataSource() {
    // Comes before the links are cut, so that they hear of the lost store while still attached.
    SetDataSet(nullptr);
    for (DataLink* link : std::vector<DataLink*>(links_)) link->source_ = nullptr;
}

void DataSource::SetDataSet(ClientDataSet* dataSet) {
    if (dataSet == dataSet_) return;
    if (dataSet_) dataSet_->RemoveSource(this);
    dataSet_ = dataSet;
    if (dataSet_) dataSet_->AddSource(this);
    // Walks a copy, since a hook may attach or detach links and so change links_.
    for (DataLink* link : std::vector<DataLink*>(links_)) link->ActiveChanged();
}

DataSetState DataSource::State() const {
    return dataSet_ ? dataSet_->State() : DataSetState::Closed;
}

void DataSource::Attach(DataLink* link) {
    links_.push_back(link);
}

void DataSource::Detach(DataLink* link) {
    links_.erase(std::remove(links_.begin(), links_.end(), link), links_.end());
}

}  // namespace db
