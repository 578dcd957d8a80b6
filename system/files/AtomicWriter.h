// Replaces a file whole or not at all, so that a crash, a full disk or a failing device at any
// moment leaves either the old content or the new one.
//
// Where the file system allows it the bytes go into an unnamed file in the target's folder, which
// is flushed to disk, given a name and renamed over the target: a process killed while writing
// leaves nothing behind. Elsewhere a named temporary file (".<name>.XXXXXX") takes its place.
// The folder is flushed after the rename. The target's permissions (and, where allowed, owner)
// are kept; a symbolic link is followed and the file it names replaced. Where the folder may not
// be written but the file may, the new content is first kept whole in a note of ours
// (PendingRewrite.h), then the file is rewritten in place after its new size is reserved, so a
// full disk is found before any old byte is lost and a crash midway is finished by the next
// reader. Named pipes and sockets are refused; nothing here waits for another process.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>

namespace files {

// Why a replacement failed: the step, and the system's error number.
class WriteError : public std::runtime_error {
  public:
    enum class Step { Open, Write, Sync, Rename };
    WriteError(Step step, int error);
    Step step() const { return step_; }
    int error() const { return error_; }

  private:
    Step step_;
    int error_;
};

// Makes a writer fail as a failing device would, for tests: writes fail once `failAfter` bytes
// have been taken, or the flush, or the rename, each with `error` (ENOSPC, EIO, EDQUOT...).
struct FailurePlan {
    std::optional<uint64_t> failAfter;
    bool failSync = false;
    bool failRename = false;
    int error = 5;  // EIO
};

// Ends the writing process with SIGKILL at one moment, as a crash would, for tests: after
// `afterBytes` bytes of a rewrite in place, or once the finished temporary file has its name.
struct CrashPlan {
    std::optional<uint64_t> afterBytes;
    bool beforeRename = false;
};

// Options of a replacement.
struct WriteOptions {
    // Refuse (Step::Open, EACCES) a target without any write permission bit, even for a user who
    // could override it.
    bool refuseReadOnly = true;
    // Rewrite the file itself where its folder may not be written; otherwise refuse then.
    bool allowInPlace = true;
    const FailurePlan* failure = nullptr;
    const CrashPlan* crash = nullptr;
};

class AtomicWriter {
  public:
    // Prepares the replacement of `target`. WriteError(Open) for an empty name, a folder, a
    // missing folder, or a file that may not be written.
    explicit AtomicWriter(std::string target, WriteOptions options = {});
    ~AtomicWriter();  // abandons an uncommitted replacement: the target stays as it was
    AtomicWriter(const AtomicWriter&) = delete;
    AtomicWriter& operator=(const AtomicWriter&) = delete;

    // False when the bytes could not be taken; the reason is kept for Commit.
    bool Write(const void* data, size_t size);
    // Makes the new content the target's. WriteError when a write failed or the content could
    // not be flushed or put in place; the target is then as it was and nothing is left behind.
    void Commit();

  private:
    void OpenTemporary(unsigned mode);
    void Abandon();
    [[noreturn]] void Fail(WriteError::Step step, int error);
    bool Planned(WriteError::Step step);
    void CommitInPlace();
    void PutInPlace();

    std::string target_;   // the file replaced (a link resolved)
    std::string folder_;   // the target's folder
    std::string temp_;     // a named temporary file, if one is used
    std::string pending_;  // in place: the whole content, written at Commit
    WriteOptions options_;
    int fd_ = -1;
    bool unnamed_ = false;  // the bytes are in an unnamed file
    bool inPlace_ = false;
    int error_ = 0;
    uint64_t taken_ = 0;
    bool done_ = false;
};

// The whole content in one call.
void ReplaceFile(const std::string& target, std::string_view content, WriteOptions options = {});

}  // namespace files
