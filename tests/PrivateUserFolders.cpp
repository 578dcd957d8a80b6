// Linked into every test program: before anything else runs, the user's configuration, cache,
// state and runtime folders are replaced by private ones in a temporary folder that is removed at
// the end, so that no test (nor the Qt and desktop code under it: the file dialog's history, font
// and accessibility caches) writes into the files of the user who runs the tests. Programs the
// tests start inherit them.
#include <stdlib.h>
#include <unistd.h>

#include <filesystem>
#include <string>

namespace {

constexpr const char* kMark = "ZB_PRIVATE_USER_FOLDERS";

class PrivateUserFolders {
  public:
    PrivateUserFolders() {
        // A test program started by another (a death test runs the program again) uses its folders.
        if (std::getenv(kMark) != nullptr) return;
        const char* tmp = std::getenv("TMPDIR");
        std::string pattern =
            std::string(tmp != nullptr && *tmp ? tmp : "/tmp") + "/zb-user-XXXXXX";
        if (mkdtemp(pattern.data()) == nullptr) return;
        root_ = pattern;
        owner_ = getpid();
        for (const char* name : {"XDG_CONFIG_HOME", "XDG_CACHE_HOME", "XDG_STATE_HOME"}) {
            const std::filesystem::path folder = root_ / name;
            std::filesystem::create_directory(folder);
            setenv(name, folder.c_str(), 1);
        }
        // The runtime folder must be the user's alone (0700), as mkdtemp makes it.
        setenv("XDG_RUNTIME_DIR", root_.c_str(), 1);
        setenv(kMark, root_.c_str(), 1);
    }
    ~PrivateUserFolders() {
        // A forked child that ends normally must not take the folder from its parent.
        if (root_.empty() || getpid() != owner_) return;
        std::error_code ignored;
        std::filesystem::remove_all(root_, ignored);
    }

  private:
    std::filesystem::path root_;
    pid_t owner_ = 0;
};

const PrivateUserFolders folders;

}  // namespace
