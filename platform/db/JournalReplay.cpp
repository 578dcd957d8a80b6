/*
 * Repeats the changes in order through the store's ordinary editing calls. Positions in a change
 * count on all earlier ones having been made, so Modify and Delete first go through GoTo, and
 * Insert and Modify end in Fill, which checks where the record landed. Controls stay disabled
 * throughout and are enabled again on success and on failure.
 */
#include "JournalReplay.h"

#include <string>

namespace db {

namespace {

[[noreturn]] void DoesNotFit(size_t index, const char* what) {
    throw DbError(ErrorCode::InvalidArgument,
                  "Change " + std::to_string(index + 1) + " of the journal does not fit: " + what);
}

// Moves to the record the change names and checks that it is the one the change was made on.
void GoTo(ClientDataSet& store, const StoreChange& change, size_t index) {
    if (change.position < 0 || change.position >= store.RecordCount())
        DoesNotFit(index, "no record at its place");
    store.MoveTo(change.position);
    const int key = store.FieldByName(store.KeyFieldName()).Index();
    const bool null = store.IsNullAt(change.position, key);
    // A null key fits only a missing old key. This first test also ensures that oldKey holds a
    // value where the second one reads it.
    if (null != !change.oldKey.has_value() ||
        (!null && store.ValueAt(change.position, key) != *change.oldKey))
        DoesNotFit(index, "another key at its place");
}

// The caller must have called Append or Edit, since the values go into the record being edited.
void Fill(ClientDataSet& store, const StoreChange& change, size_t index) {
    if (change.values.size() != store.Fields().size()) DoesNotFit(index, "other fields");
    for (size_t f = 0; f < change.values.size(); ++f)
        store.SetCurrentValue(static_cast<int>(f), change.values[f]);
    try {
        store.Post();
    } catch (const DbError&) {
        // Leaves the edit before the error goes out.
        store.Cancel();
        DoesNotFit(index, "the post fails");
    }
    // Later changes name records by place, so a record that lands at 4 instead of 5 would make
    // them hit the wrong ones.
    if (store.RecNo() != change.newPosition) DoesNotFit(index, "the post lands elsewhere");
}

}  // namespace

void ReplayChanges(ClientDataSet& store, const std::vector<StoreChange>& changes) {
    store.DisableControls();
    try {
        for (size_t i = 0; i < changes.size(); ++i) {
            const StoreChange& change = changes[i];
            switch (change.kind) {
                case StoreChange::Kind::Insert:
                    // Where the record is added does not matter: Fill checks only its place after
                    // the post.
                    store.Append();
                    Fill(store, change, i);
                    break;
                case StoreChange::Kind::Modify:
                    GoTo(store, change, i);
                    store.Edit();
                    Fill(store, change, i);
                    break;
                case StoreChange::Kind::Delete:
                    GoTo(store, change, i);
                    store.Delete();
                    break;
                case StoreChange::Kind::Empty:
                    store.EmptyDataSet();
                    break;
            }
        }
    } catch (...) {
        store.EnableControls();
        throw;
    }
    store.EnableControls();
}

}  // namespace db
