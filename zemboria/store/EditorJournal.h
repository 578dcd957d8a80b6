// The journal of the editor's open collection: found and replayed after a load, fed with every
// change of the store, started again after each save, dropped on "&Konec". Keeps the store's
// change listener while a journal is attached.
#pragma once

#include <cstddef>
#include <functional>
#include <optional>
#include <string>

#include "db/JournalFile.h"

namespace db {
class ClientDataSet;
struct StoreChange;
}  // namespace db

class EditorJournal {
  public:
    // `stateDir`: where journals go for collections in folders that may not be written.
    EditorJournal(db::ClientDataSet& store, std::string stateDir);
    ~EditorJournal();
    EditorJournal(const EditorJournal&) = delete;
    EditorJournal& operator=(const EditorJournal&) = delete;

    struct Outcome {
        size_t restored = 0;  // changes replayed from a journal that a run left behind
        // Journals not replayed, kept aside under these names: another base, or unreadable.
        std::string otherBase;
        std::string unreadable;
        std::string failure;  // the journal cannot be written
    };
    // After `collection` was loaded into the open store (or a failed load left an empty
    // collection under its name): replays a journal that a run left behind when the file is
    // still its base, and journals from now on. A journal that another window holds is left
    // alone, and this window then keeps none.
    Outcome Attach(const std::string& collection);
    // After the collection was saved as `collection`: the journal starts again from that file.
    // Returns the error when the journal cannot be written.
    std::optional<std::string> Saved(const std::string& collection);
    // Stops journalling; a journal that holds no change is deleted, one that does is kept.
    void Detach();
    // Stops journalling and deletes the journal, changes and all.
    void Discard();

    // Called once when an append fails; journalling stops until the next save.
    std::function<void(const std::string&)> onWriteFailure;

    // The journal in use, empty when none.
    std::string Path() const { return file_ ? file_->Path() : std::string(); }

  private:
    db::journal::Base CurrentBase(const std::string& collection) const;
    // Takes up one existing journal; true when it is now this window's.
    bool TakeUp(db::journal::JournalFile file, const db::journal::Base& base,
                const std::string& collection, Outcome& outcome);
    void Listen();
    void OnChange(const db::StoreChange& change);

    db::ClientDataSet& store_;
    std::string stateDir_;
    std::string collection_;
    std::optional<db::journal::JournalFile> file_;
    size_t changes_ = 0;
    bool heldElsewhere_ = false;  // another window journals collection_
};
