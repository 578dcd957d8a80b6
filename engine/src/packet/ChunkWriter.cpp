/*
 * Keeps two holding areas in front of one sink: a buffer of copied bytes and a span of the
 * caller's own bytes. Whatever the buffer holds is older than the span, so the buffer is sent
 * before a span is passed through, and a span is settled before new bytes are copied. Finish must
 * be the last call, or held bytes never reach the sink.
 */
#include "packet/ChunkWriter.h"

#include <algorithm>
#include <cstring>

#include "store/EngineError.h"

namespace midas::packet {

ChunkWriter::ChunkWriter(IByteSink& sink) : sink_(sink) {
    buffer_.reserve(kBufferSize);
}

void ChunkWriter::Send(const uint8_t* data, size_t size) {
    while (size > 0) {
        const size_t piece = std::min(size, kMaxPiece);
        if (!sink_.Write(data, piece)) Fail(kWriteFailed, "the packet could not be written");
        data += piece;
        size -= piece;
    }
}

void ChunkWriter::FlushBuffer() {
    Send(buffer_.data(), buffer_.size());
    buffer_.clear();
}

void ChunkWriter::Append(const void* data, size_t size) {
    FlushSpan();
    const auto* p = static_cast<const uint8_t*>(data);
    if (buffer_.size() + size > kBufferSize) FlushBuffer();
    if (size >= kBufferSize) {
        Send(p, size);
        return;
    }
    buffer_.insert(buffer_.end(), p, p + size);
}

void ChunkWriter::AppendStable(const void* data, size_t size) {
    const auto* p = static_cast<const uint8_t*>(data);
    if (span_ && span_ + spanSize_ == p) {
        spanSize_ += size;
        return;
    }
    FlushSpan();
    span_ = p;
    spanSize_ = size;
}

void ChunkWriter::FlushSpan() {
    if (!span_) return;
    const uint8_t* p = span_;
    const size_t size = spanSize_;
    // The span is cleared before its bytes go to Append, because Append calls FlushSpan first and
    // would otherwise recurse without end.
    span_ = nullptr;
    spanSize_ = 0;
    if (size >= kPassThrough) {
        FlushBuffer();
        Send(p, size);
    } else {
        Append(p, size);
    }
}

void ChunkWriter::Finish() {
    FlushSpan();
    FlushBuffer();
}

}  // namespace midas::packet
