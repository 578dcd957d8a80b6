// Makes the changes of a journal again on the collection they were made on.
#pragma once

#include <vector>

#include "ClientDataSet.h"
#include "StoreChange.h"

namespace db {

// `store` is open in browse state with the journal's base loaded. Each change is checked against
// the collection before and after it is made (the record's place and key, where the post put
// it); the first that does not fit stops the replay with DbError InvalidArgument, and the store
// then holds the changes before it, so the caller loads the base again. The store's change
// listener, if any, sees the replayed changes.
void ReplayChanges(ClientDataSet& store, const std::vector<StoreChange>& changes);

}  // namespace db
