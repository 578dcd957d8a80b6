// How data-aware controls follow the store: a control owns a DataLink, attaches it to a
// DataSource, and the store calls the link's hooks. All calls happen on the one UI thread; a hook
// must not destroy its own link. A link may be attached to one source at a time; a DataSource
// must outlive its attached links or detach them (its destructor detaches them).
#pragma once

#include <vector>

namespace db {

class ClientDataSet;
class DataSource;
class Field;
enum class DataSetState;

class DataLink {
  public:
    DataLink() = default;
    virtual ~DataLink();
    DataLink(const DataLink&) = delete;
    DataLink& operator=(const DataLink&) = delete;

    // Attaches to `source` (nullptr detaches).
    void SetDataSource(DataSource* source);
    DataSource* Source() const { return source_; }
    ClientDataSet* DataSet() const;  // nullptr when not attached or the source has none
    bool Active() const;             // attached to an open store

    // For the control when the user changes its value: puts a browsing store into edit state (or
    // insert state when the collection is empty; an insert stays an insert) and returns whether
    // the store is now editing. Exceptions of the store pass through.
    bool Edit();
    // Marks the control's value as changed, so UpdateData is called before the next post.
    void Modified() { modified_ = true; }
    bool IsModified() const { return modified_; }
    // Called by the store: writes a modified value through UpdateData and clears the mark.
    void UpdateRecord();
    void ResetModified() { modified_ = false; }

    // Hooks, all empty by default.
    // The store opened or closed (field objects were made anew or destroyed).
    virtual void ActiveChanged() {}
    // The collection changed as a whole (records added, removed, reordered, emptied, loaded);
    // also the current record may have moved.
    virtual void DataSetChanged() {}
    // The current record moved to another record of the same collection.
    virtual void DataSetScrolled() {}
    // The key search found a record and made it current: a list should show it in its middle row
    // where enough records precede it. Followed by nothing else for the same move.
    virtual void RecordLocated() {}
    // A value of the current record changed (`field`), or all of them (`field` == nullptr: a
    // cancel brought the old values back, a post wrote them).
    virtual void RecordChanged(const Field* field) { (void)field; }
    // The store's state changed (closed, browse, insert, edit).
    virtual void StateChanged() {}
    // Write the control's changed value into its field (before a post, or before a pending change
    // is resolved). Only called when IsModified().
    virtual void UpdateData() {}

  private:
    friend class DataSource;
    DataSource* source_ = nullptr;
    bool modified_ = false;
};

class DataSource {
  public:
    explicit DataSource(ClientDataSet* dataSet = nullptr);
    ~DataSource();
    DataSource(const DataSource&) = delete;
    DataSource& operator=(const DataSource&) = delete;

    ClientDataSet* DataSet() const { return dataSet_; }
    // Connects to a store (nullptr disconnects); attached links are told ActiveChanged.
    void SetDataSet(ClientDataSet* dataSet);
    DataSetState State() const;  // Closed without a store

    const std::vector<DataLink*>& Links() const { return links_; }

  private:
    friend class DataLink;
    void Attach(DataLink* link);
    void Detach(DataLink* link);

    ClientDataSet* dataSet_ = nullptr;
    std::vector<DataLink*> links_;
};

}  // namespace db
