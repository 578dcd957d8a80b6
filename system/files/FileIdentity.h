// Tells whether the file under a name is still the one a program read or wrote: the device,
// inode, size and modification time, and a hash of the content where those cannot be trusted.
//
// They cannot be trusted when the file was seen within the file system's timestamp granularity
// of its last change: a second change in that same tick may keep the time and the size. Then
// the identity carries a hash of the content, taken when it was seen, and a later check hashes
// the file again.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace files {

struct FileIdentity {
    uint64_t device = 0;
    uint64_t inode = 0;
    uint64_t size = 0;
    int64_t modifiedNs = 0;  // modification time, nanoseconds since the epoch
    std::optional<uint64_t> contentHash;

    bool SameMetadata(const FileIdentity& other) const {
        return device == other.device && inode == other.inode && size == other.size &&
               modifiedNs == other.modifiedNs;
    }
};

// How long one timestamp tick of the file system holding `path` may last: a coarse clock tick on
// the local Linux file systems, two seconds (the coarsest, FAT's) on any other.
int64_t TimestampGranularityNs(const std::string& path);

// The identity of the regular file `path` names (a link followed), seen at `nowNs`; nullopt when
// it is missing or no regular file. The hash is taken when the modification time lies within
// `granularityNs` of `nowNs`; nullopt too when the file cannot be read for it.
std::optional<FileIdentity> IdentityOf(const std::string& path, int64_t nowNs,
                                       int64_t granularityNs);
// The device, inode, size and time alone, without a hash.
std::optional<FileIdentity> MetadataOf(const std::string& path);
// The same, at the current time and with the file system's own granularity.
std::optional<FileIdentity> IdentityOf(const std::string& path);

// True when `path` still names the file `seen` describes, content hash included where it has one.
bool StillTheSame(const FileIdentity& seen, const std::string& path);

// A 64-bit hash of the file's bytes (not cryptographic: it tells a change, not an attack);
// nullopt when the file cannot be read.
std::optional<uint64_t> HashOfFile(const std::string& path);

}  // namespace files
