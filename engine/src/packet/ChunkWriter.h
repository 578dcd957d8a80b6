// Hands bytes to a sink in large pieces. Bytes that stay valid for the whole write (record bytes
// of the collection) and lie one after another are passed through uncopied as one piece; the rest
// is gathered into a buffer.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "midas/dsintf.h"

namespace midas::packet {

class ChunkWriter {
  public:
    explicit ChunkWriter(IByteSink& sink);

    void Append(const void* data, size_t size);        // copied now
    void AppendStable(const void* data, size_t size);  // may be passed through later
    void Finish();

  private:
    void FlushSpan();
    void FlushBuffer();
    void Send(const uint8_t* data, size_t size);

    static constexpr size_t kBufferSize = size_t{4} << 20;
    static constexpr size_t kPassThrough = size_t{1} << 20;
    static constexpr size_t kMaxPiece = size_t{256} << 20;

    IByteSink& sink_;
    std::vector<uint8_t> buffer_;
    const uint8_t* span_ = nullptr;
    size_t spanSize_ = 0;
};

}  // namespace midas::packet
