// A PDF file written object by object as its objects are made, by any number of threads, ending
// with the cross-reference table. The objects may come in any order: each is found by its offset.
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

namespace pdf {

class ObjectFile {
  public:
    // Where the bytes go, in order; it throws when they cannot be written.
    using Sink = std::function<void(std::string_view bytes)>;

    // Writes the file's header to `sink`.
    explicit ObjectFile(Sink sink);

    // A number for an object written later; from any thread.
    int Reserve() { return next_++; }

    // Writes object `number`, whose body (a dictionary, an array, a stream with its dictionary)
    // is `body`, once; from any thread.
    void Write(int number, std::string_view body);
    // The same for a stream: `dictionary` holds the entries other than /Length.
    void WriteStream(int number, std::string_view dictionary, std::string_view data);
    // The same, compressed with Flate unless that would not make it smaller.
    void WriteCompressed(int number, std::string_view dictionary, std::string_view data);

    // Writes the cross-reference table and the trailer naming the catalogue `root` and the
    // document information `info`. Throws std::logic_error when a reserved object was not written.
    void Finish(int root, int info);

  private:
    void Append(int number, const std::string& head, std::string_view data, std::string_view tail);

    Sink sink_;
    std::atomic<int> next_ = 1;
    std::mutex mutex_;
    uint64_t written_ = 0;
    std::vector<uint64_t> offsets_;  // by number; 0: not written yet
};

// `data` compressed with Flate (zlib) at a level that favours speed; throws std::runtime_error
// when zlib fails.
std::string Deflate(std::string_view data);

}  // namespace pdf
