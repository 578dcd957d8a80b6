/*
 * Judges each save against what was last seen of one file: its full name, its identity on disk and
 * its record count. BeforeSave chooses between a forced and a routine backup, and the Kept it
 * returns must go on to AfterSave or SaveFailed. AfterSave ends in Seen, so the next save is
 * measured against the file just written.
 */
#include "Keeper.h"

#include <cstring>
#include <filesystem>
#include <stdexcept>
#include <system_error>

namespace backups {

std::string FullNameOf(const std::string& file) {
    std::error_code ec;
    const auto full = std::filesystem::weakly_canonical(std::filesystem::absolute(file, ec), ec);
    return ec ? file : full.string();
}

void Keeper::Seen(const std::string& file, int64_t records) {
    seenFile_ = FullNameOf(file);
    identity_ = files::IdentityOf(file);
    records_ = records;
}

void Keeper::Forget() {
    seenFile_.clear();
    identity_.reset();
    records_ = -1;
}

bool Keeper::IsSeen(const std::string& file) const {
    return !seenFile_.empty() && FullNameOf(file) == seenFile_;
}

Keeper::Kept Keeper::BeforeSave(const std::string& file, int64_t recordsAfter, bool emptying) {
    Kept kept;
    const bool seen = IsSeen(file);
    const auto now = files::MetadataOf(file);
    if (!now) return kept;  // nothing there to keep
    // A seen file without a remembered identity that exists now also counts as changed from
    // outside.
    if (seen) kept.outsideChange = !identity_ || !files::StillTheSame(*identity_, file);
    // Strictly fewer than half: from 10 records, 4 left forces a backup and 5 does not. An unknown
    // count (-1) or 0 never does.
    const bool shrinking = seen && records_ > 0 && recordsAfter * 2 < records_;
    const bool forced = kept.outsideChange || emptying || shrinking;
    kept.routine = !forced;
    if (store_ == nullptr) return kept;
    try {
        kept.backup = store_->Keep(file, forced);
    } catch (const std::system_error& e) {
        if (forced)
            throw std::runtime_error("Cannot keep a backup of " + file +
                                     " before replacing it: " + std::strerror(e.code().value()));
    }
    return kept;
}

void Keeper::AfterSave(const std::string& file, const Kept& kept, int64_t records) {
    if (store_ != nullptr) {
        if (kept.backup && kept.routine) store_->DiscardIfSame(*kept.backup, file);
        store_->Prune(file);
    }
    Seen(file, records);
}

void Keeper::SaveFailed(const Kept& kept) {
    if (kept.backup) {
        std::error_code ec;
        std::filesystem::remove(*kept.backup, ec);
    }
}

}  // namespace backups
