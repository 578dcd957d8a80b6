// Deterministic collections for the benchmarks: the same seed gives the same entries, byte for
// byte, so every side of a comparison can build its own copy.
#pragma once

#include <cstdint>
#include <random>
#include <string>
#include <unordered_set>
#include <vector>

namespace bench {

// One entry as the store keeps it: Windows-1250 key, RTF bytes, picture value (8-byte picture
// header plus a bitmap file) or empty when the entry has no picture.
struct Entry {
    std::string key;
    std::string rtf;
    std::string picture;
};

inline constexpr int kPictureEvery = 20;  // one entry of twenty has a picture
inline constexpr int kMinKeyLength = 5;
inline constexpr int kMaxKeyLength = 40;

class EntryGenerator {
  public:
    explicit EntryGenerator(uint64_t seed = 20240611);

    // The next entry; its key differs from every key this generator made before.
    Entry next();

    // A key of words and a number, unlike any key that next() makes (those have no digits), and
    // spread over the whole key order; `serial` makes it unique.
    std::string freshKey(uint64_t serial);

    // Words of the generator for search prefixes and tests, Windows-1250, lower case.
    const std::vector<std::string>& words() const { return lower_; }

  private:
    std::string makeKey();
    std::string makeRtf();
    std::string makePicture();
    uint32_t below(uint32_t n) { return static_cast<uint32_t>(random_() % n); }

    std::mt19937_64 random_;
    std::vector<std::string> lower_;
    std::vector<std::string> capital_;
    std::unordered_set<std::string> usedKeys_;
    uint64_t index_ = 0;
};

// A complete 24-bit Windows bitmap file of about 20 KB whose pixels depend on `pattern`.
std::string makeBitmapFile(uint32_t pattern);

// The picture value of a bitmap file: count 1, type 0x0100, size, then the file.
std::string withPictureHeader(const std::string& bitmapFile);

std::vector<Entry> generateEntries(size_t count, uint64_t seed = 20240611);

}  // namespace bench
