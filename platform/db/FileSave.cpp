/*
 * Writes an engine collection to a file and, where asked, first keeps a copy of the file about to
 * be replaced. SaveFile picks the packet form from the file name, lets the engine push its bytes
 * through a FileSink into an AtomicWriter, and commits at the end. SaveFile does not call
 * KeepUntakenFile itself, so a caller that needs the copy must make it first, with a key taken
 * earlier by UntakenFileKey.
 */
#include "FileSave.h"

#include <sys/stat.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <optional>
#include <system_error>

#include "files/AtomicWriter.h"
#include "files/FileClone.h"

namespace db {
namespace {

class FileSink : public midas::IByteSink {
  public:
    FileSink(files::AtomicWriter& file, const std::function<void(const Progress&)>& progress)
        : file_(file), progress_(progress) {}
    bool Write(const void* data, size_t size) override {
        if (!progress_) return file_.Write(data, size);
        // Pieces of a few MiB let a progress display follow a large save.
        constexpr size_t kPiece = size_t{8} << 20;
        // A 20 MiB block goes out as 8, 8 and 4 MiB. The count in written_ runs on across calls,
        // while the total is reported as 0 because the sink sees only the blocks handed to it.
        const auto* bytes = static_cast<const char*>(data);
        for (size_t at = 0; at < size;) {
            const size_t n = std::min(kPiece, size - at);
            if (!file_.Write(bytes + at, n)) return false;
            at += n;
            written_ += n;
            progress_({Progress::Phase::Writing, written_, 0});
        }
        return true;
    }

  private:
    files::AtomicWriter& file_;
    const std::function<void(const Progress&)>& progress_;
    uint64_t written_ = 0;
};

bool IsRegularNotEmpty(const std::string& name) {
    struct stat st {};
    return ::stat(name.c_str(), &st) == 0 && S_ISREG(st.st_mode) && st.st_size > 0;
}

char Lower(char c) {
    return (c >= 'A' && c <= 'Z') ? char(c - 'A' + 'a') : c;
}

}  // namespace

midas::PacketForm FormForName(std::string_view fileName) {
    constexpr std::string_view kXml = ".xml";
    // The length test comes first, as stepping back four characters from the end of a shorter name
    // would leave the string. "DATA.XML" gives Xml, "xml" gives Binary.
    const bool xml = fileName.size() >= kXml.size() &&
                     std::equal(kXml.begin(), kXml.end(), fileName.end() - kXml.size(),
                                [](char x, char y) { return x == Lower(y); });
    return xml ? midas::PacketForm::Xml : midas::PacketForm::Binary;
}

std::string SameFileKey(const std::string& fileName) {
    std::error_code ec;
    // Resolves links and dots even when the last parts of the path do not exist, so two spellings
    // of one file compare equal.
    const auto canonical = std::filesystem::weakly_canonical(fileName, ec);
    return ec ? fileName : canonical.string();
}

std::string UntakenFileKey(const std::string& fileName) {
    // An empty key means there is nothing to keep, and KeepUntakenFile returns at once on it.
    return IsRegularNotEmpty(fileName) ? SameFileKey(fileName) : std::string();
}

void KeepUntakenFile(const std::string& fileName, const std::string& untaken) {
    if (untaken.empty() || SameFileKey(fileName) != untaken) return;
    // The file may have been removed or emptied since its key was taken.
    if (!IsRegularNotEmpty(fileName)) return;
    try {
        files::CopyToFreeName(fileName, fileName);
    } catch (const std::system_error& e) {
        throw DbError(ErrorCode::CannotCreateFile,
                      "Cannot keep a copy of " + fileName +
                          " before replacing it: " + std::strerror(e.code().value()));
    }
}

midas::Result SaveFile(midas::IDSBase& base, const std::string& fileName,
                       const std::function<void(const Progress&)>& progress,
                       const files::FailurePlan* failure) {
    files::WriteOptions options;
    options.failure = failure;
    // Optional, so that the try block covers only the opening: a failure there is
    // CannotCreateFile, one at Commit is WriteFailed.
    std::optional<files::AtomicWriter> file;
    try {
        file.emplace(fileName, options);
    } catch (const files::WriteError&) {
        throw DbError(ErrorCode::CannotCreateFile, "Cannot create file " + fileName);
    }
    FileSink sink(*file, progress);
    const auto r = base.WritePacket(FormForName(fileName), &sink);
    // A refused write is reported by Commit with the system's reason.
    if (r != midas::kOk && r != midas::kWriteFailed) return r;
    try {
        file->Commit();
    } catch (const files::WriteError& e) {
        throw DbError(ErrorCode::WriteFailed,
                      "Cannot write file " + fileName + ": " + std::strerror(e.error()));
    }
    return midas::kOk;
}

}  // namespace db
