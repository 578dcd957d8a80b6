// The floor: the cost of moving the same bytes between a file and memory with nothing else done.
#pragma once

#include <cstddef>
#include <memory>
#include <string>

namespace bench {

struct RawBuffer {
    std::unique_ptr<char[]> data;  // left uninitialised before the read, like any read buffer
    size_t size = 0;
};

// Reads the whole file into one buffer.
RawBuffer rawRead(const std::string& path);

// A buffer of `size` bytes, every page of it written once (no first touch left).
RawBuffer touchedBuffer(size_t size);
// Reads the whole file into `buffer`, which must be at least the file's size.
void rawReadInto(const std::string& path, RawBuffer& buffer);

// Creates or empties the file, writes the bytes, and syncs them to disk before closing when
// `sync` is set. Throws on any failure.
void rawWrite(const std::string& path, const char* data, size_t size, bool sync);

}  // namespace bench
