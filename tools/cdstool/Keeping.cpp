/*
 * Guards a collection file around a save: refuses it while it is locked elsewhere, and has the
 * keeper act before and after the write.
 */
#include "Keeping.h"

#include <cstdlib>

#include "db/ClientDataSet.h"
#include "files/FileLock.h"

namespace cdstool {

FileInUse::FileInUse(const std::string& file)
    : std::runtime_error("cdstool: " + file +
                         " is open in the editor; close it there first. Nothing was changed.") {}

void RefuseIfOpenInEditor(const std::string& file) {
    if (files::LockedElsewhere(file)) throw FileInUse(file);
}

std::string BackupRoot() {
    // A value that is not an absolute path is ignored in favour of the default under HOME.
    const char* data = std::getenv("XDG_DATA_HOME");
    std::string root;
    if (data != nullptr && data[0] == '/') {
        root = data;
    } else {
        const char* home = std::getenv("HOME");
        root = std::string(home != nullptr ? home : "") + "/.local/share";
    }
    return root + "/zemboria/backups";
}

void SaveKeeping(db::ClientDataSet& store, const std::string& file, backups::Keeper& keeper,
                 bool emptying, std::ostream& err) {
    const int64_t records = store.Active() ? store.RecordCount() : 0;
    // Has to come before the write, which overwrites the version to be kept. If the write fails,
    // `SaveFailed` gets the same `kept` and the error passes on unchanged.
    const backups::Keeper::Kept kept = keeper.BeforeSave(file, records, emptying);
    try {
        store.SaveToFile(file);
    } catch (...) {
        keeper.SaveFailed(kept);
        throw;
    }
    keeper.AfterSave(file, kept, records);
    if (kept.outsideChange && kept.backup)
        err << "cdstool: " << file << " was changed by another program meanwhile; that version "
            << "is kept as " << *kept.backup << "\n";
}

}  // namespace cdstool
