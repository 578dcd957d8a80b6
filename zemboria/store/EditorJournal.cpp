/*
 * Records the store's unsaved changes in a journal file so that a later run can replay them.
 * Attach looks for a leftover journal, lets TakeUp judge and replay it, or creates a new one, and
 * only then listens to the store. OnChange appends each change, and Saved starts again from the
 * saved file. The count changes_ tells Detach whether the journal still holds something worth
 * keeping.
 */
#include "EditorJournal.h"

#include <cerrno>

#include "db/Journal.h"
#include "db/JournalReplay.h"

namespace journal = db::journal;

EditorJournal::EditorJournal(db::ClientDataSet& store, std::string stateDir)
    : store_(store), stateDir_(std::move(stateDir)) {}

// The listener captures this object, so it must be removed while the store is still alive; the
// store therefore has to outlive the journal.
EditorJournal::~EditorJournal() {
    Detach();
}

// Field names are joined by line breaks in store order, so fields A and B give "A\nB", and a
// renamed or reordered field makes a different base.
journal::Base EditorJournal::CurrentBase(const std::string& collection) const {
    std::string fields;
    for (const auto& field : store_.Fields()) {
        if (!fields.empty()) fields += '\n';
        fields += field->FieldName();
    }
    return journal::BaseOf(collection, store_.RecordCount(), std::move(fields));
}

EditorJournal::Outcome EditorJournal::Attach(const std::string& collection) {
    Detach();
    Outcome outcome;
    if (!store_.Active()) return outcome;
    collection_ = collection;
    // Taken before any replay, which can change the record count that the base includes.
    const journal::Base base = CurrentBase(collection);
    for (const std::string& path :
         {journal::BesidePath(collection), journal::StatePath(collection, stateDir_)}) {
        try {
            std::optional<journal::JournalFile> found = journal::JournalFile::OpenExisting(path);
            if (!found) continue;
            if (TakeUp(std::move(*found), base, collection, outcome)) break;
        } catch (const journal::JournalError& e) {
            // Another window of the editor journals this collection: its journal is its own.
            if (e.error() == EWOULDBLOCK || e.error() == EAGAIN) {
                // Remembered so that Saved under this same name also leaves the other window's
                // journal alone.
                heldElsewhere_ = true;
                return outcome;
            }
            outcome.failure = e.what();
            return outcome;
        }
    }
    try {
        // Empty unless TakeUp accepted a leftover; an accepted journal is continued, not replaced.
        if (!file_) {
            const std::string path = journal::FolderWritable(collection)
                                         ? journal::BesidePath(collection)
                                         : journal::StatePath(collection, stateDir_);
            file_ = journal::JournalFile::Create(path, base);
        }
    } catch (const journal::JournalError& e) {
        outcome.failure = e.what();
        return outcome;
    }
    // Listening starts after the replay; otherwise the replayed changes would be appended a second
    // time.
    Listen();
    return outcome;
}

bool EditorJournal::TakeUp(journal::JournalFile file, const journal::Base& base,
                           const std::string& collection, Outcome& outcome) {
    const journal::Contents contents = journal::Read(file.ReadAll());
    if (contents.status != journal::Contents::Status::Ok) {
        file.Close();
        outcome.unreadable = journal::KeepAside(file.Path(), "unreadable");
        return false;
    }
    // Tested before the base: a journal without changes has nothing to lose, so it is deleted
    // whichever base it names.
    if (contents.changes.empty()) {
        file.Remove();
        return false;
    }
    if (!(contents.base == base)) {
        file.Close();
        outcome.otherBase = journal::KeepAside(file.Path(), "other-base");
        return false;
    }
    // A replay can fail after some changes have reached the store. An empty base is restored by
    // emptying, since after a failed load there may be no loadable file.
    try {
        db::ReplayChanges(store_, contents.changes);
    } catch (const db::DbError&) {
        // Back to the base, as if the journal had not been there.
        if (base.records == 0)
            store_.EmptyDataSet();
        else
            store_.LoadFromFile(collection);
        file.Close();
        outcome.unreadable = journal::KeepAside(file.Path(), "does-not-fit");
        return false;
    }
    file.ContinueAt(contents.wholeLength);
    outcome.restored = contents.changes.size();
    // Replayed changes count as unsaved: after 3 are restored and none added, Detach sees 3 and
    // keeps the file.
    changes_ = contents.changes.size();
    file_ = std::move(file);
    return true;
}

void EditorJournal::Listen() {
    store_.SetChangeListener([this](const db::StoreChange& change) { OnChange(change); });
}

void EditorJournal::OnChange(const db::StoreChange& change) {
    if (!file_) return;
    try {
        file_->Append(change);
        ++changes_;
    } catch (const journal::JournalError& e) {
        // What it holds so far is a whole state of the collection; it is kept for recovery.
        file_->Close();
        // With file_ empty, a later Detach cannot delete the closed journal. The callback runs
        // last, when journalling is already off.
        file_.reset();
        store_.SetChangeListener(nullptr);
        if (onWriteFailure) onWriteFailure(e.what());
    }
}

std::optional<std::string> EditorJournal::Saved(const std::string& collection) {
    if (!store_.Active() || (heldElsewhere_ && collection == collection_)) return std::nullopt;
    try {
        const journal::Base base = CurrentBase(collection);
        if (file_ && collection == collection_) {
            // The saved file becomes the new base: 10 records plus 2 added give a base of 12 and
            // no changes.
            file_->Restart(base);
        } else {
            // Saved under another name: the old file did not take the changes, so its journal
            // must not replay them onto it.
            if (file_) file_->Remove();
            // After a failed append the same name also comes this way, with no file_ to remove,
            // and gets a new journal.
            file_.reset();
            collection_ = collection;
            heldElsewhere_ = false;
            const std::string path = journal::FolderWritable(collection)
                                         ? journal::BesidePath(collection)
                                         : journal::StatePath(collection, stateDir_);
            file_ = journal::JournalFile::Create(path, base);
        }
        changes_ = 0;
        Listen();
    } catch (const journal::JournalError& e) {
        // The save itself stands; only journalling ends, until a later Saved or Attach succeeds.
        file_.reset();
        store_.SetChangeListener(nullptr);
        return std::string(e.what());
    }
    return std::nullopt;
}

void EditorJournal::Detach() {
    store_.SetChangeListener(nullptr);
    if (file_) {
        if (changes_ == 0)
            file_->Remove();
        else
            file_->Close();
    }
    file_.reset();
    changes_ = 0;
    heldElsewhere_ = false;
}

// Unlike Detach, this keeps heldElsewhere_. In that state file_ is empty, so another window's
// journal is not deleted.
void EditorJournal::Discard() {
    store_.SetChangeListener(nullptr);
    if (file_) file_->Remove();
    file_.reset();
    changes_ = 0;
}
