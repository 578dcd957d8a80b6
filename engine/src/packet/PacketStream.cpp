#include "packet/PacketStream.h"

#include <algorithm>
#include <cstring>
#include <new>

#include "packet/ByteReader.h"
#include "packet/Packet.h"
#include "store/EngineError.h"
#include "store/RecordArena.h"

namespace midas::packet {

namespace {

using store::RecordArena;

// A piece small enough that its records are measured while still in the processor's cache.
constexpr size_t kPiece = size_t{4} << 20;
constexpr size_t kFirstGuess = size_t{1} << 20;
constexpr size_t kHeaderFixed = 24;  // up to and with the records' offset
constexpr size_t kPageSize = 4096;

size_t RoundToPage(size_t n) {
    return (n + kPageSize - 1) / kPageSize * kPageSize;
}

}  // namespace

PacketStream::PacketStream(std::shared_ptr<const order::KeyCollator> collator, uint64_t expected)
    : collator_(std::move(collator)) {
    // One byte more than expected, so that the end of the file is seen without growing.
    capacity_ = expected > 0 ? static_cast<size_t>(expected) + 1 : kFirstGuess;
    data_ = RecordArena::MapBlock(capacity_);
}

PacketStream::~PacketStream() {
    if (data_ != nullptr) RecordArena::UnmapBlock(data_, capacity_);
}

void PacketStream::Grow(size_t atLeast) {
    const size_t wanted = std::max(atLeast, capacity_ + capacity_ / 2);
    uint8_t* moved = RecordArena::GrowBlock(data_, capacity_, wanted);
    if (loader_ && moved != data_) loader_->Moved(data_, capacity_, moved);
    data_ = moved;
    capacity_ = wanted;
}

uint8_t* PacketStream::Room(size_t* size) {
    if (data_ == nullptr) throw std::bad_alloc();  // used up by Finish
    if (xml_) {  // the last piece was read: its room is lent again
        room_ = std::min(kPiece, capacity_);
        *size = room_;
        return data_;
    }
    if (size_ == capacity_) Grow(capacity_ + 1);
    room_ = std::min(kPiece, capacity_ - size_);
    // The piece's pages are provided in one call before the read fills them: on a virtual
    // machine a fault per page costs more than the read itself.
    const size_t end = std::min(RoundToPage(size_ + room_), RoundToPage(capacity_));
    if (end > prefaulted_) {
        RecordArena::Prefault(data_ + prefaulted_, end - prefaulted_);
        prefaulted_ = end;
    }
    *size = room_;
    return data_ + size_;
}

void PacketStream::Commit(size_t size) {
    if (size > room_) Fail(kInvalidArgument, "more bytes committed than the room holds");
    room_ = 0;
    if (xml_) {
        xmlReceived_ += size;
        FeedXml(data_, size);
        return;
    }
    size_ += size;
    if (!started_) CheckStart();
    if (!header_ && size_ > 0 && data_[0] != kSignature[0]) {
        // Not the binary form: XML once its first '<' has come, or left to Read().
        const size_t start = XmlStart(data_, size_);
        if (start == size_) return;
        quick_ = false;
        if (data_[start] != '<') return;
        xml_ = std::make_unique<XmlStream>(collator_);
        xmlReceived_ = size_;
        size_ = 0;
        FeedXml(data_ + start, xmlReceived_ - start);
        return;
    }
    if (quick_) Advance();
}

// Read()'s choice of form, made as soon as the first bytes decide it: the signature, or XML's
// first "<" after an optional byte-order mark and blanks. Anything else is refused at once,
// with Read()'s message, instead of being read to its end first.
void PacketStream::CheckStart() {
    if (size_ == 0) return;
    const size_t signature = std::min<size_t>(size_, 4);
    if (std::memcmp(data_, kSignature, signature) == 0) {
        started_ = size_ >= 4;
        return;
    }
    static constexpr uint8_t kMark[3] = {0xEF, 0xBB, 0xBF};
    size_t at = 0;
    if (std::memcmp(data_, kMark, std::min<size_t>(size_, 3)) == 0) {
        if (size_ < 3) return;
        at = 3;
    }
    while (at < size_ &&
           (data_[at] == ' ' || data_[at] == '\t' || data_[at] == '\r' || data_[at] == '\n'))
        ++at;
    if (at == size_) return;  // blanks so far
    if (data_[at] != '<')
        Fail(kBadPacket, "not a data packet: neither the binary form (96 19 E0 BD) nor XML");
    started_ = true;
}

// A fault is kept for Finish, which reports it as Read() would; the bytes after it are not read.
void PacketStream::FeedXml(const uint8_t* data, size_t size) {
    if (xmlError_) return;
    try {
        xml_->Feed(data, size);
    } catch (...) {
        xmlError_ = std::current_exception();
    }
}

// Takes what has arrived as far as it can. Any doubt turns the quick path off or waits for more
// bytes: a record cut by the end of a piece fails to measure now and succeeds with the next one,
// and real damage is left for Read() to find and name.
void PacketStream::Advance() {
    try {
        if (!header_) {
            if (size_ < 4) return;
            if (std::memcmp(data_, kSignature, 4) != 0) {
                quick_ = false;
                return;
            }
            if (size_ < kHeaderFixed) return;
            const size_t recordsAt = static_cast<size_t>(data_[22] | (data_[23] << 8));
            if (size_ < recordsAt) return;
            try {
                header_ = ReadBinaryHeader(data_, size_);
            } catch (const CutShort&) {
                // The descriptors run on past the records' offset: damaged, but only the whole
                // bytes tell Read()'s message.
                quick_ = false;
                return;
            }
            codec_ = std::make_unique<store::RecordCodec>(header_->schema);
            // A damaged count must not reserve more than the bytes could hold.
            const size_t fits = (capacity_ - header_->recordsAt) / codec_->BitmapSize();
            loader_ = std::make_unique<store::Collection::Loader>(
                collator_, header_->schema, std::min<uint64_t>(header_->recordCount, fits));
            parsed_ = header_->recordsAt;
        }
        while (records_ < header_->recordCount && parsed_ < size_) {
            size_t length = 0;
            try {
                length = codec_->Measure(data_ + parsed_, size_ - parsed_);
            } catch (const EngineError&) {
                return;  // cut short here, or damaged: the next piece or Finish tells
            }
            loader_->Keep(data_ + parsed_, length);
            parsed_ += length;
            ++records_;
        }
    } catch (const CutShort&) {
        quick_ = false;
    }
    // Any other failure of the header is final: Read() fails on the same bytes the same way.
}

// A binary packet whose header was taken but whose records were not all: ReadBinary's checks, in
// its order and with its messages, without copying the records it would build first.
void PacketStream::RefuseQuickly() const {
    const size_t left = size_ - header_->recordsAt;
    if (header_->recordCount > left / codec_->BitmapSize())
        Fail(kBadPacket, "the packet claims " + std::to_string(header_->recordCount) +
                             " records but holds only " + std::to_string(left) +
                             " bytes of records");
    if (records_ < header_->recordCount) {
        try {
            codec_->Measure(data_ + parsed_, size_ - parsed_);
        } catch (const EngineError& e) {
            Fail(kBadPacket, "record " + std::to_string(records_ + 1) + ": " + e.what());
        }
    }
    if (parsed_ != size_)
        Fail(kBadPacket, std::to_string(size_ - parsed_) + " bytes follow the last record");
}

void PacketStream::Finish(store::Collection& target, IProgress* progress) {
    if (data_ == nullptr) Fail(kInvalidArgument, "the load has already ended");
    if (xml_) {
        RecordArena::UnmapBlock(data_, capacity_);
        data_ = nullptr;  // used up
        capacity_ = 0;
        const std::unique_ptr<XmlStream> xml = std::move(xml_);
        if (xmlError_) std::rethrow_exception(xmlError_);
        xml->Finish(target);
        return;
    }
    if (!Taken()) {
        if (quick_ && header_) RefuseQuickly();
        // The reference reader over the complete bytes: it refuses exactly what Read refuses.
        Read(data_, size_, target, progress);
        return;
    }
    loader_->AdoptBlock(data_, capacity_);
    data_ = nullptr;  // the collection's own now, whatever follows
    capacity_ = 0;
    loader_->Finish(target);
}

}  // namespace midas::packet
