// The cost of the backup a save keeps, on a large collection: the save alone, the save with a
// backup (a hard link; the content compared only when the sizes agree), the copy made where a
// link cannot be, against the raw write of the same bytes with fsync.
//
// usage: zb_bench_backup (--collection FILE | --entries N) [--reps N] [--dir DIR] [--out FILE]
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

#include "backups/BackupStore.h"
#include "backups/Keeper.h"
#include "data/Entries.h"
#include "db/BuiltInSchema.h"
#include "db/ClientDataSet.h"
#include "db/EngineLoader.h"
#include "files/FileClone.h"

namespace fs = std::filesystem;

namespace {

using Clock = std::chrono::steady_clock;

double Seconds(const std::function<void()>& step) {
    const auto start = Clock::now();
    step();
    return std::chrono::duration<double>(Clock::now() - start).count();
}

double Median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

std::string Text(double s) {
    char text[32];
    if (s < 1)
        std::snprintf(text, sizeof text, "%.2f ms", s * 1000);
    else
        std::snprintf(text, sizeof text, "%.2f s", s);
    return text;
}

void RawWrite(const std::string& bytes, const fs::path& file) {
    const int fd = ::open(file.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0) throw std::runtime_error("cannot create " + file.string());
    for (size_t done = 0; done < bytes.size();) {
        const ssize_t n = ::write(fd, bytes.data() + done,
                                  std::min<size_t>(bytes.size() - done, size_t(1) << 26));
        if (n <= 0) throw std::runtime_error("write failed");
        done += size_t(n);
    }
    ::fsync(fd);
    ::close(fd);
}

std::string ReadAll(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

}  // namespace

int main(int argc, char** argv) try {
    fs::path collection, dir, out;
    size_t entries = 0;
    int reps = 3;
    for (int i = 1; i + 1 < argc; i += 2) {
        const std::string flag = argv[i], value = argv[i + 1];
        if (flag == "--collection")
            collection = value;
        else if (flag == "--entries")
            entries = std::stoul(value);
        else if (flag == "--reps")
            reps = std::stoi(value);
        else if (flag == "--dir")
            dir = value;
        else if (flag == "--out")
            out = value;
        else
            throw std::runtime_error("unknown option " + flag);
    }
    if (collection.empty() == (entries == 0))
        throw std::runtime_error("give --collection FILE or --entries N");
    if (dir.empty())
        dir = (collection.empty() ? fs::temp_directory_path() : collection.parent_path());
    const fs::path work = dir / "backup-bench";
    fs::remove_all(work);
    fs::create_directories(work);
    db::EngineLoader engine(work / "registry", db::EngineLoader::ExecutableFolder());
    auto store = db::ClientDataSet::MakeBuiltIn(engine, "cdsZB");
    const fs::path master = work / "master.cds";
    if (!collection.empty()) {
        fs::copy_file(collection, master);
        store->LoadFromFile(master.string());
    } else {
        store->Open();
        bench::EntryGenerator generator;
        for (size_t i = 0; i < entries; ++i) {
            const bench::Entry e = generator.next();
            store->Append();
            store->FieldByName(db::kKeyField).SetAsString(e.key);
            store->FieldByName(db::kDescriptionField).SetBytes(e.rtf);
            if (!e.picture.empty()) store->FieldByName(db::kPictureField).SetBytes(e.picture);
            store->Post();
        }
        store->SaveToFile(master.string());
    }
    const int64_t records = store->RecordCount();
    const std::string bytes = ReadAll(master);
    const fs::path target = work / "Zemboria.cds";
    int64_t now = 1798916400;
    backups::BackupStore backupStore((work / "backups").string(), [&] { return now; });
    backups::Keeper keeper(&backupStore);

    // Before each run the target is the collection as it was (a link to the master copy, so
    // that no run frees the old file's blocks and every side replaces the same file).
    const auto fresh = [&] {
        fs::remove(target);
        fs::create_hard_link(master, target);
        keeper.Seen(target.string(), records);
        now += 11 * 60;  // a routine backup is due
    };
    std::vector<double> before, after;  // the keeper's share of each save with a backup
    const auto saveWithBackup = [&] {
        backups::Keeper::Kept kept;
        before.push_back(Seconds(
            [&] { kept = keeper.BeforeSave(target.string(), store->RecordCount(), false); }));
        store->SaveToFile(target.string());
        after.push_back(
            Seconds([&] { keeper.AfterSave(target.string(), kept, store->RecordCount()); }));
    };
    std::vector<double> raw, save, unchanged, copy, saveChanged, changed;
    for (int r = 0; r < reps; ++r) {
        fs::remove(work / "raw.cds");
        raw.push_back(Seconds([&] { RawWrite(bytes, work / "raw.cds"); }));
        fresh();
        save.push_back(Seconds([&] { store->SaveToFile(target.string()); }));
        // Nothing changed: the sizes agree, so the backup is compared with the new file and
        // dropped.
        fresh();
        unchanged.push_back(Seconds(saveWithBackup));
        const fs::path copied = work / "copied.cds";
        fs::remove(copied);
        copy.push_back(Seconds([&] { files::CloneFile(master.string(), copied.string(), false); }));
        fs::remove(copied);
    }
    const std::vector<double> beforeSame = before, afterSame = after;
    before.clear();
    after.clear();
    // One record fewer: the sizes differ, the link is kept without a comparison. (A save after a
    // delete takes longer than one straight after the load, so it has its own save alone.)
    store->First();
    store->Delete();
    for (int r = 0; r < reps; ++r) {
        // Alternately first, so that neither side has the calmer disk.
        for (int side = 0; side < 2; ++side) {
            fresh();
            if ((side + r) % 2 == 0)
                saveChanged.push_back(Seconds([&] { store->SaveToFile(target.string()); }));
            else
                changed.push_back(Seconds(saveWithBackup));
        }
    }
    const double base = Median(raw);
    std::ostringstream table;
    table << "\n### Backups (" << records << " entries, " << (bytes.size() >> 20)
          << " MiB, median of " << reps << ")\n\n"
          << "| step | time | against the raw write | against the save alone |\n"
          << "|---|--:|--:|--:|\n";
    const auto row = [&](const char* what, const std::vector<double>& v,
                         const std::vector<double>* alone) {
        char ratio[16], own[16] = "";
        std::snprintf(ratio, sizeof ratio, "%.2f", Median(v) / base);
        if (alone != nullptr) std::snprintf(own, sizeof own, "%.2f", Median(v) / Median(*alone));
        table << "| " << what << " | " << Text(Median(v)) << " | " << ratio << " | " << own
              << " |\n";
    };
    row("raw write of the bytes, fsync", raw, nullptr);
    row("save (SaveToFile) straight after the load", save, nullptr);
    row("the same with a backup: nothing changed (compared, dropped)", unchanged, &save);
    row("  of which the check and link before the save", beforeSame, nullptr);
    row("  of which the comparison and pruning after it", afterSame, nullptr);
    row("save after deleting one record", saveChanged, nullptr);
    row("the same with a backup (hard link kept)", changed, &saveChanged);
    row("  of which the check and link before the save", before, nullptr);
    row("  of which the pruning after it", after, nullptr);
    row("backup by copy (where the file is rewritten in place)", copy, nullptr);
    std::cout << table.str();
    if (!out.empty()) std::ofstream(out, std::ios::app) << table.str();
    fs::remove_all(work);
    return 0;
} catch (const std::exception& e) {
    std::cerr << "zb_bench_backup: " << e.what() << "\n";
    return 1;
}
