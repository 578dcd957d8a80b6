/*
 * Prepares a trial in which a collection is saved over an existing file in a folder where the
 * saving account cannot create files. MakeInPlaceTrial makes the old and new contents with the
 * real store, restricts the folder and returns the steps as closures: putOld restores the file,
 * writeNew saves over it, and content finishes a pending rewrite before reading the result.
 */
#include "InPlaceTrial.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <memory>
#include <sstream>
#include <stdexcept>

#include "data/Entries.h"
#include "db/BuiltInSchema.h"
#include "db/ClientDataSet.h"
#include "files/PendingRewrite.h"

namespace fs = std::filesystem;

namespace stress {
namespace {

constexpr uid_t kNobody = 65534;

std::string ReadFile(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

bool Empty(const fs::path& folder) {
    std::error_code ec;
    // A folder that cannot be opened gives an empty range through ec and so counts as empty, as
    // does one holding nothing but subfolders.
    for (const auto& e : fs::recursive_directory_iterator(folder, ec))
        if (!e.is_directory()) return false;
    return true;
}

}  // namespace

InPlaceTrial MakeInPlaceTrial(db::EngineLoader& engine, const fs::path& dir, size_t entries) {
    // Permission bits do not stop root, so as root the save has to run under another account.
    const bool root = ::geteuid() == 0;
    const fs::path base = dir / "inplace";
    const fs::path folder = base / "locked";
    const fs::path notes = base / "state";
    fs::create_directories(folder);
    fs::create_directories(notes);
    const fs::path target = folder / "Zemboria.cds";

    std::shared_ptr<db::ClientDataSet> store = db::ClientDataSet::MakeBuiltIn(engine, "cdsZB");
    store->Open();
    const auto made = bench::generateEntries(entries + 1);
    for (size_t i = 0; i < made.size(); ++i) {
        store->Append();
        store->FieldByName(db::kKeyField).SetAsString(made[i].key);
        store->FieldByName(db::kDescriptionField).SetBytes(made[i].rtf);
        if (!made[i].picture.empty())
            store->FieldByName(db::kPictureField).SetBytes(made[i].picture);
        store->Post();
        // With entries at 1000, old.cds is saved at i = 999 and new.cds later holds 1001 records.
        // entries must be at least 1, or old.cds is not written.
        if (i + 1 == entries) store->SaveToFile((base / "old.cds").string());
    }
    store->SaveToFile((base / "new.cds").string());
    const std::string oldContent = ReadFile(base / "old.cds");
    const std::string newContent = ReadFile(base / "new.cds");
    fs::remove(base / "old.cds");
    fs::remove(base / "new.cds");
    { std::ofstream(target, std::ios::binary) << oldContent; }
    if (root) {
        // The folder stays root's; the file and the note folder become the saving account's.
        for (const fs::path& p : {dir, base}) ::chmod(p.c_str(), 0755);
        if (::chown(target.c_str(), kNobody, kNobody) != 0 ||
            ::chown(notes.c_str(), kNobody, kNobody) != 0)
            throw std::runtime_error("cannot give the trial's file to nobody");
    } else {
        ::chmod(folder.c_str(), 0555);
    }
    ::setenv("XDG_STATE_HOME", notes.c_str(), 1);

    InPlaceTrial trial;
    trial.name = "in place (" + std::to_string(newContent.size() >> 20) + " MiB)";
    trial.target = target;
    trial.writeNew = [store, target, root] {
        // The group is changed first, since after setuid the process may no longer change it. The
        // switch cannot be undone, so writeNew belongs in a child process.
        if (root && (::setgid(kNobody) != 0 || ::setuid(kNobody) != 0)) ::_exit(3);
        store->SaveToFile(target.string());
    };
    trial.putOld = [target, oldContent] {
        // Rewritten through the same file, so that it stays the one the folder holds.
        std::ofstream(target, std::ios::binary | std::ios::trunc) << oldContent;
    };
    trial.content = [target, notes] {
        files::FinishPendingRewrite(target.string());
        // The returned text equals neither content, so a leftover note cannot pass for a good
        // file.
        if (!Empty(notes)) return std::string("a note was left behind");
        return ReadFile(target);
    };
    trial.oldContent = oldContent;
    trial.newContent = newContent;
    return trial;
}

}  // namespace stress
