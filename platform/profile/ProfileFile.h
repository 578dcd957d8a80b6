// The editor's settings file: a plain text file of sections ("[Name]") and "key=value" lines, read
// and written by the get/write profile-string rules.
//
// Reading: section and key names compare without regard to ASCII letter case; blanks (spaces and
// tabs) around names and values are dropped; a value enclosed in a matching pair of single or
// double quotes loses them; a text value is cut to 2047 characters. Lines starting with ";" are
// comments; lines without "=" hold no key. A missing or unreadable file, section or key gives the
// default; so does anything but a regular file of at most 1 MiB (a named pipe, a device), which
// is then never replaced by a write.
//
// Writing: each write reaches the file when it is made. A missing file is created; a missing key
// is added at the end of its section, a missing section at the end of the file; every other line
// stays byte for byte. The file is replaced safely (temporary file in the same folder, flushed,
// renamed over it, permissions kept); where the folder is not writable but the file is, the file
// is rewritten in place. The file is in the system encoding, UTF-8; any bytes are read without
// harm.
//
// A ProfileFile holds only the name: create it for one sequence of reads or writes.
#pragma once

#include <filesystem>
#include <stdexcept>
#include <string>
#include <string_view>

namespace files {
struct FailurePlan;
}

namespace profile {

// "Unable to write to <full file name>".
class ProfileError : public std::runtime_error {
  public:
    using std::runtime_error::runtime_error;
};

class ProfileFile {
  public:
    // `fileName` is made absolute; nothing is read yet. `failure` (tests) makes writes fail as a
    // failing disk would.
    explicit ProfileFile(const std::filesystem::path& fileName,
                         const files::FailurePlan* failure = nullptr);

    const std::filesystem::path& fileName() const { return fileName_; }

    // The key's text, or `defaultValue` when the file, section or key is missing. A key present
    // with an empty value gives the empty text.
    std::string ReadString(std::string_view section, std::string_view key,
                           std::string_view defaultValue) const;

    // The key's value as an integer: decimal with an optional sign; hexadecimal when it has more
    // than two characters and begins with "0x" or "0X", or begins with "$" (up to 32 bits, taken
    // as a signed 32-bit number). An empty value or one that does not parse gives `defaultValue`.
    int ReadInteger(std::string_view section, std::string_view key, int defaultValue) const;

    // The text is written as it is. ProfileError when the file cannot be written, including a
    // file without write permission (for any user) and names or values that a line cannot hold
    // (a line break, a "=" in a key, a "]" in a section name, an empty name).
    void WriteString(std::string_view section, std::string_view key, std::string_view value);

    // Plain decimal digits, with a leading "-" when negative.
    void WriteInteger(std::string_view section, std::string_view key, int value);

    // Whether a value can be written: a line cannot hold a line break.
    static bool CanHoldValue(std::string_view value);

  private:
    [[noreturn]] void FailWrite() const;

    std::filesystem::path fileName_;
    const files::FailurePlan* failure_;
};

}  // namespace profile
