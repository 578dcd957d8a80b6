// Makes a rewrite in place (a file that may be written in a folder that may not) crash-safe.
//
// Before the first old byte is overwritten, the whole new content is kept in a note of ours in
// the note folder ($XDG_STATE_HOME/zemboria, by default ~/.local/state/zemboria), flushed and
// given its name in one step. The note also records which file it is for (path, device, inode)
// and a hash of every 4 KiB block of the old content. The rewrite then runs; once the file is
// flushed the note is removed. A process killed in between leaves the note, and the next reader
// of the file finishes the rewrite from it (FinishPendingRewrite). A note whose file has since
// been replaced or changed by someone else is dropped without touching the file.
#pragma once

#include <string>
#include <string_view>

namespace files {

// $XDG_STATE_HOME/zemboria, or $HOME/.local/state/zemboria; "" when neither is known.
std::string NoteFolder();

// A note for one rewrite in place. The constructor writes and flushes it; throws WriteError(Open)
// when the note folder cannot be made or written, WriteError(Write/Sync) when the note cannot be
// written whole: nothing of the target has been touched then.
class RewriteNote {
  public:
    // `target`: the resolved path of a regular file; `content`: what it is about to hold.
    RewriteNote(const std::string& target, std::string_view content);
    ~RewriteNote() = default;
    RewriteNote(const RewriteNote&) = delete;
    RewriteNote& operator=(const RewriteNote&) = delete;

    // The rewrite is complete and flushed: the note goes.
    void Clear();

  private:
    std::string folder_;
    std::string note_;
};

// If a rewrite of `target` was left pending by a writer that was killed, finishes it (or drops the
// note when the file already holds the new content, or no longer is the file the note was for).
// Never throws; a note that cannot be acted on now (no right to write the file) stays for the
// next reader. True when the file was rewritten.
bool FinishPendingRewrite(const std::string& target);

}  // namespace files
