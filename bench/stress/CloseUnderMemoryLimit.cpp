#include "CloseUnderMemoryLimit.h"

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QApplication>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

#include "OkDialogs.h"
#include "Program.h"
#include "Unit1.h"
#include "db/ClientDataSet.h"
#include "db/EngineLoader.h"

namespace stress {
namespace fs = std::filesystem;
namespace {

std::string ReadFile(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

uint64_t AddressSpaceInUse() {
    std::ifstream status("/proc/self/status");
    for (std::string line; std::getline(status, line);)
        if (line.rfind("VmSize:", 0) == 0) return std::stoull(line.substr(7)) << 10;
    return 0;
}

// In the child: the editor's start-up and close, `extra` bytes of address space beyond what the
// process holds once Qt and the engine are up. Exit 0: closed; 3: the close was refused.
[[noreturn]] void StartAndClose(const fs::path& folder, const fs::path& registry, uint64_t extra) {
    ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
    ::setenv("XDG_RUNTIME_DIR", folder.c_str(), 1);
    static int argc = 1;
    static char name[] = "zb_stress";
    static char* argv[] = {name, nullptr};
    QApplication app(argc, argv);
    db::EngineLoader engine(registry, db::EngineLoader::ExecutableFolder());
    db::ClientDataSet::MakeBuiltIn(engine, "warm-up")->Open();  // the engine is loaded now
    stress::OkDialogs dialogs;
    zemboria::ProgramFiles files{QString::fromStdString((folder / "zemboria").string())};
    // No dated backups: they would keep the collection too, and the ".bak" rule is what is tried.
    const rlim_t limit = AddressSpaceInUse() + extra;
    const struct rlimit rl { limit, limit };
    ::setrlimit(RLIMIT_AS, &rl);
    int status = 3;
    try {
        auto program = StartUp(files, dialogs, engine);
        if (program->Form1->close()) status = 0;
    } catch (...) {
        status = 4;  // the windows could not be built: nothing was saved
    }
    std::fflush(nullptr);
    ::_exit(status);
}

// Where the collection's bytes are now, besides the file itself.
bool KeptSomewhere(const fs::path& folder, const std::string& old) {
    for (const auto& e : fs::recursive_directory_iterator(folder)) {
        if (!e.is_regular_file() || e.path().filename() == "Zemboria.cds") continue;
        if (e.file_size() == old.size() && ReadFile(e.path()) == old) return true;
    }
    return false;
}

bool Loads(db::EngineLoader& engine, const fs::path& file) {
    try {
        db::ClientDataSet::MakeBuiltIn(engine, "check")->LoadFromFile(file.string());
        return true;
    } catch (...) {
        return false;
    }
}

}  // namespace

bool CloseUnderMemoryLimit(const fs::path& dir, const fs::path& collection, int trials,
                           std::mt19937_64& random) {
    const fs::path folder = dir / "close-memory";
    const fs::path registry = dir / "registry";
    const fs::path target = folder / "Zemboria.cds";
    db::EngineLoader engine(registry, db::EngineLoader::ExecutableFolder());
    const std::string old = ReadFile(collection);
    // From nothing to room enough for the load (a few times the file) and the windows.
    std::uniform_int_distribution<uint64_t> pick(0, 4 * old.size() + (uint64_t(64) << 20));
    int unchanged = 0, kept = 0, refused = 0, lost = 0;
    for (int i = 0; i < trials; ++i) {
        fs::remove_all(folder);
        fs::create_directories(folder);
        fs::permissions(folder, fs::perms::owner_all);  // also the child's runtime folder
        fs::copy_file(collection, target);
        const uint64_t extra = pick(random);
        const pid_t child = ::fork();
        if (child == 0) StartAndClose(folder, registry, extra);
        int status = 0;
        ::waitpid(child, &status, 0);
        const std::string now = ReadFile(target);
        if (WIFEXITED(status) && WEXITSTATUS(status) == 3) ++refused;
        if (now == old)
            ++unchanged;
        else if (Loads(engine, target) && KeptSomewhere(folder, old))
            ++kept;
        else
            ++lost;
    }
    fs::remove_all(folder);
    std::printf("%-22s %8d %8d %12d %8d %9s %6s  (close refused: %d)\n", "close, memory limit",
                trials, unchanged, kept, lost, "-", "-", refused);
    std::fflush(stdout);
    return lost == 0;
}

}  // namespace stress
