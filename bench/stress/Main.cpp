// Crash trials: a child process replaces a file (a collection of about 20 MB through the store,
// the settings file, or a registry value) and is killed with SIGKILL at a random moment of the
// write. Afterwards the file must hold exactly the old or the new content. A kill between naming
// the finished file and the rename can leave that name ("leftover"); the next save must remove
// it, and what survives that save is "stray". Prints one line per kind; exit status 1 when any
// trial broke a file or left a stray one.
//
// usage: zb_stress [--trials N] [--kinds store,settings,registry,journal,inplace,close-memory]
//                  [--entries N] [--dir DIR]   (close-memory starts the editor on the store's
//                  collection)
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iostream>
#include <memory>
#include <optional>
#include <random>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "CloseUnderMemoryLimit.h"
#include "InPlaceTrial.h"
#include "JournalTrial.h"
#include "data/Entries.h"
#include "db/BuiltInSchema.h"
#include "db/ClientDataSet.h"
#include "db/EngineLoader.h"
#include "profile/ProfileFile.h"
#include "registry/Registry.h"

namespace fs = std::filesystem;

namespace {

constexpr const char* kKey = "CLSID\\{9E8D2FA1-591C-11D0-BF52-0020AF32BD64}\\InProcServer32";

std::string ReadFile(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

std::set<std::string> Entries(const fs::path& folder) {
    std::set<std::string> names;
    for (const auto& e : fs::directory_iterator(folder)) names.insert(e.path().filename());
    return names;
}

// One kind of file: how to make its old and new content, how a child writes the new one.
struct Kind {
    std::string name;
    fs::path target;                       // the file replaced
    std::function<void()> writeNew;        // run in the child
    std::function<void()> putOld;          // restores the old content (in the parent)
    std::function<std::string()> content;  // what the file holds now, as compared
    std::string oldContent;
    std::string newContent;
};

struct Tally {
    int trials = 0, oldKept = 0, newComplete = 0, corrupt = 0, leftover = 0, stray = 0;
};

// Starts the child, lets it tell when the write begins, kills it `delay` later (no delay: lets
// it finish).
void KillDuring(const Kind& kind, std::optional<std::chrono::microseconds> delay) {
    int ready[2];
    if (::pipe(ready) != 0) throw std::runtime_error("pipe");
    const pid_t child = ::fork();
    if (child == 0) {
        ::close(ready[0]);
        const char go = 1;
        (void)!::write(ready[1], &go, 1);
        kind.writeNew();
        ::_exit(0);
    }
    ::close(ready[1]);
    char go = 0;
    (void)!::read(ready[0], &go, 1);
    ::close(ready[0]);
    if (delay) {
        std::this_thread::sleep_for(*delay);
        ::kill(child, SIGKILL);
    }
    int status = 0;
    ::waitpid(child, &status, 0);
}

// How long an undisturbed write takes, so that the kills fall inside it.
std::chrono::microseconds TimeOfWrite(const Kind& kind) {
    const auto start = std::chrono::steady_clock::now();
    KillDuring(kind, std::nullopt);
    const auto took = std::chrono::steady_clock::now() - start;
    kind.putOld();
    return std::chrono::duration_cast<std::chrono::microseconds>(took);
}

Tally Run(const Kind& kind, int trials, std::mt19937_64& random) {
    const fs::path folder = kind.target.parent_path();
    kind.putOld();
    const std::set<std::string> expected = Entries(folder);
    const auto window = TimeOfWrite(kind) * 12 / 10;
    std::uniform_int_distribution<long> pick(0, std::max<long>(1, window.count()));
    Tally tally;
    for (int i = 0; i < trials; ++i) {
        KillDuring(kind, std::chrono::microseconds(pick(random)));
        ++tally.trials;
        const std::string now = kind.content();
        if (now == kind.oldContent)
            ++tally.oldKept;
        else if (now == kind.newContent)
            ++tally.newComplete;
        else
            ++tally.corrupt;
        if (Entries(folder) != expected) {
            // Killed between naming its file and the rename: the next save must clear it.
            ++tally.leftover;
            KillDuring(kind, std::nullopt);
            if (Entries(folder) != expected) {
                ++tally.stray;
                for (const auto& name : Entries(folder))
                    if (!expected.count(name)) fs::remove(folder / name);
            }
        }
        kind.putOld();
    }
    return tally;
}

// An address-space limit cannot be tried under AddressSanitizer: its shadow memory needs far more
// address space than any such limit leaves, so every child would fail at once.
#if defined(__SANITIZE_ADDRESS__)
constexpr bool kAddressSpaceLimits = false;
#else
constexpr bool kAddressSpaceLimits = true;
#endif

struct Options {
    int trials = 1000;
    std::set<std::string> kinds{"store",   "settings", "registry",
                                "journal", "inplace",  "close-memory"};
    size_t entries = 20000;  // about 20 MB of the bench data
    fs::path dir;
};

Options Parse(int argc, char** argv) {
    Options o;
    if (argc % 2 == 0) throw std::runtime_error(std::string("no value after ") + argv[argc - 1]);
    for (int i = 1; i + 1 < argc; i += 2) {
        const std::string flag = argv[i], value = argv[i + 1];
        if (flag == "--trials")
            o.trials = std::stoi(value);
        else if (flag == "--entries")
            o.entries = std::stoul(value);
        else if (flag == "--dir")
            o.dir = value;
        else if (flag == "--kinds") {
            o.kinds.clear();
            std::istringstream in(value);
            for (std::string k; std::getline(in, k, ',');) o.kinds.insert(k);
        } else
            throw std::runtime_error("unknown option " + flag);
    }
    return o;
}

}  // namespace

int main(int argc, char** argv) try {
    Options options = Parse(argc, argv);
    const bool ownDir = options.dir.empty();
    if (ownDir) {
        char pattern[] = "/tmp/zb-stress-XXXXXX";
        options.dir = ::mkdtemp(pattern);
    }
    const fs::path registryRoot = options.dir / "registry";
    db::EngineLoader engine(registryRoot, db::EngineLoader::ExecutableFolder());
    std::mt19937_64 random(20261216);
    std::vector<Kind> kinds;
    std::unique_ptr<db::ClientDataSet> store;  // lives until the end, for the children

    if (options.kinds.count("store")) {
        fs::create_directories(options.dir / "store");
        const fs::path target = options.dir / "store" / "Zemboria.cds";
        const fs::path oldCopy = options.dir / "old.cds";
        const fs::path newCopy = options.dir / "new.cds";
        store = db::ClientDataSet::MakeBuiltIn(engine, "cdsZB");
        store->Open();
        const auto entries = bench::generateEntries(options.entries + 1);
        for (size_t i = 0; i < entries.size(); ++i) {
            store->Append();
            store->FieldByName(db::kKeyField).SetAsString(entries[i].key);
            store->FieldByName(db::kDescriptionField).SetBytes(entries[i].rtf);
            if (!entries[i].picture.empty())
                store->FieldByName(db::kPictureField).SetBytes(entries[i].picture);
            store->Post();
            if (i + 1 == options.entries) store->SaveToFile(oldCopy.string());
        }
        store->SaveToFile(newCopy.string());
        // The child saves the store it inherits: the new collection, already in memory.
        auto* saving = store.get();
        kinds.push_back(
            Kind{"store (" + std::to_string(fs::file_size(newCopy) >> 20) + " MiB)", target,
                 [saving, target] { saving->SaveToFile(target.string()); },
                 [oldCopy, target] {
                     fs::copy_file(oldCopy, target, fs::copy_options::overwrite_existing);
                 },
                 [target] { return ReadFile(target); }, ReadFile(oldCopy), ReadFile(newCopy)});
    }
    if (options.kinds.count("settings")) {
        fs::create_directories(options.dir / "settings");
        const fs::path target = options.dir / "settings" / "zemboria.INI";
        const std::string old = "[Form]\nTop=100\nLeft=100\n[Data]\nPath=/old/\nFile=a.cds\n";
        const std::string longPath = "/new/" + std::string(1500, 'p') + "/";
        kinds.push_back(Kind{
            "settings", target,
            [target, longPath] {
                profile::ProfileFile(target).WriteString("Data", "Path", longPath);
            },
            [target, old] { std::ofstream(target, std::ios::binary | std::ios::trunc) << old; },
            [target] { return ReadFile(target); }, old,
            "[Form]\nTop=100\nLeft=100\n[Data]\nPath=" + longPath + "\nFile=a.cds\n"});
    }
    if (options.kinds.count("registry")) {
        const fs::path root = options.dir / "reg";
        const registry::Registry reg(root);
        reg.WriteDefaultValue(kKey, "/old/MIDAS.DLL");
        const fs::path target = root / "HKEY_CLASSES_ROOT" / "CLSID" /
                                "{9E8D2FA1-591C-11D0-BF52-0020AF32BD64}" / "InProcServer32" /
                                "%value";
        const std::string newValue = "/new/" + std::string(3000, 'n') + "/MIDAS.DLL";
        kinds.push_back(
            Kind{"registry value", target,
                 [root, newValue] { registry::Registry(root).WriteDefaultValue(kKey, newValue); },
                 [root] { registry::Registry(root).WriteDefaultValue(kKey, "/old/MIDAS.DLL"); },
                 [root] { return registry::Registry(root).ReadDefaultValue(kKey); },
                 "/old/MIDAS.DLL", newValue});
    }
    if (options.kinds.count("inplace")) {
        auto t = stress::MakeInPlaceTrial(engine, options.dir, options.entries);
        kinds.push_back(
            Kind{t.name, t.target, t.writeNew, t.putOld, t.content, t.oldContent, t.newContent});
    }

    bool sound = true;
    std::printf("%-22s %8s %8s %12s %8s %9s %6s\n", "kind", "trials", "old kept", "new complete",
                "corrupt", "leftover", "stray");
    for (const Kind& kind : kinds) {
        const Tally t = Run(kind, options.trials, random);
        std::printf("%-22s %8d %8d %12d %8d %9d %6d\n", kind.name.c_str(), t.trials, t.oldKept,
                    t.newComplete, t.corrupt, t.leftover, t.stray);
        std::fflush(stdout);
        sound = sound && t.corrupt == 0 && t.stray == 0;
    }
    if (options.kinds.count("journal"))
        sound = stress::RunJournalTrial(options.dir / "journal", options.trials, random) && sound;
    if (options.kinds.count("close-memory") && !kAddressSpaceLimits)
        std::printf("close, memory limit: not tried under AddressSanitizer\n");
    if (options.kinds.count("close-memory") && options.kinds.count("store") && kAddressSpaceLimits)
        sound = stress::CloseUnderMemoryLimit(options.dir, options.dir / "old.cds", options.trials,
                                              random) &&
                sound;
    if (ownDir) fs::remove_all(options.dir);
    return sound ? 0 : 1;
} catch (const std::exception& e) {
    std::cerr << "zb_stress: " << e.what() << "\n";
    return 2;
}
