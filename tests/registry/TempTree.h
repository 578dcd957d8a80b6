// A registry root in a fresh temporary folder that anyone may read, removed with all it holds.
#pragma once

#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>

namespace fs = std::filesystem;

class TempTree {
  public:
    TempTree() {
        std::string pattern = (fs::temp_directory_path() / "zb-registry-XXXXXX").string();
        // mkdtemp writes the folder's final name over the six X's, so it needs the mutable buffer
        // of `pattern`.
        path_ = mkdtemp(pattern.data());
        // mkdtemp gives access to the owner alone; this widens it to 0755.
        fs::permissions(path_, fs::perms::owner_all | fs::perms::group_read |
                                   fs::perms::group_exec | fs::perms::others_read |
                                   fs::perms::others_exec);
    }
    ~TempTree() {
        // Removing an entry needs write permission on the folder holding it, so a tree that a test
        // made read-only is unlocked first.
        SetWritable(path_, true);
        // The error_code overload reports failure without throwing, which a destructor must not
        // do.
        std::error_code ec;
        fs::remove_all(path_, ec);
    }
    // A copy would remove the same folder a second time.
    TempTree(const TempTree&) = delete;
    TempTree& operator=(const TempTree&) = delete;

    const fs::path& path() const { return path_; }

    // Takes the write permission from every file and folder below `top`, or gives it back.
    static void SetWritable(const fs::path& top, bool writable) {
        std::error_code ec;
        const auto write = fs::perms::owner_write | fs::perms::group_write;
        const auto options = writable ? fs::perm_options::add : fs::perm_options::remove;
        // `top` itself changes too, before the walk. Errors go to `ec` and never reach the caller.
        fs::permissions(top, write, options, ec);
        for (fs::recursive_directory_iterator it(top, ec), end; !ec && it != end; it.increment(ec))
            fs::permissions(it->path(), write, options | fs::perm_options::nofollow, ec);
    }

  private:
    fs::path path_;
};

inline void WriteFile(const fs::path& path, std::string_view bytes) {
    fs::create_directories(path.parent_path());
    // The temporary stream closes at the end of this statement, so the bytes can be read back at
    // once. The explicit size keeps zero bytes, and earlier content is replaced.
    std::ofstream(path, std::ios::binary).write(bytes.data(), std::streamsize(bytes.size()));
}

inline std::string ReadFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    // Stream buffer iterators skip no whitespace; a file that can't be opened yields an empty
    // string.
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}
