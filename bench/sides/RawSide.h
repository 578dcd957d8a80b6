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

// Memory of `size` bytes in huge pages where the system gives them, every page of it written
// once: no first touch left, and as few pages as the machine allows.
class TouchedMemory {
  public:
    explicit TouchedMemory(size_t size);
    ~TouchedMemory();
    TouchedMemory(const TouchedMemory&) = delete;
    TouchedMemory& operator=(const TouchedMemory&) = delete;
    char* data() const { return data_; }
    size_t size() const { return size_; }

  private:
    char* data_;
    size_t size_;
};

// Reads the whole file into `memory`, which must hold at least the file's size; returns the size.
size_t rawReadInto(const std::string& path, TouchedMemory& memory);

// Creates or empties the file, writes the bytes, and syncs them to disk before closing when
// `sync` is set. Throws on any failure.
void rawWrite(const std::string& path, const char* data, size_t size, bool sync);

}  // namespace bench
