// Reading a packet that arrives in pieces (a file read a few MiB at a time), straight into the
// memory where its records will live.
//
// The bytes go into one block of anonymous memory (huge pages where the system offers them),
// sized from the expected total and grown if more arrive. A binary packet's records are measured
// and indexed as each piece lands, and the block becomes the collection's record area, so a load
// touches the file's size in memory once and nothing beside it. Whatever this quick path does not
// take whole (another form, damage anywhere, a packet cut short or followed by bytes) is read at
// the end from the complete block by Read(), so every packet is accepted or refused, with the same
// message, exactly as Read() would. The XML form is read by its streaming reader as the pieces
// arrive, which gives Read()'s outcome for any pieces, so its text is never whole in memory.
// What the first bytes already show to be no packet (neither the signature nor the start of XML,
// or a damaged header) is refused as soon as they arrive, with Read()'s message, so that a huge
// file of anything else is not read to its end first; and a binary packet refused at the end is
// refused without a second copy of its records.
#pragma once

#include <cstddef>
#include <cstdint>
#include <exception>
#include <memory>
#include <optional>

#include "midas/dsintf.h"
#include "packet/BinaryPacket.h"
#include "packet/XmlPacket.h"
#include "store/Collection.h"

namespace midas::packet {

class PacketStream {
  public:
    // `expected`: the bytes the packet is thought to have (0: not known); only a first guess.
    PacketStream(std::shared_ptr<const order::KeyCollator> collator, uint64_t expected);
    ~PacketStream();
    PacketStream(const PacketStream&) = delete;
    PacketStream& operator=(const PacketStream&) = delete;

    // Room for the next bytes, at most a piece of a few MiB; never empty. Throws std::bad_alloc.
    uint8_t* Room(size_t* size);
    // `size` bytes were written at the start of the last Room.
    void Commit(size_t size);
    uint64_t Received() const { return size_ + xmlReceived_; }
    // Every byte so far is an intact binary packet whose records are all indexed where they lie:
    // Finish would take them without reading anything again.
    bool Taken() const {
        return quick_ && header_ && records_ == header_->recordCount && parsed_ == size_;
    }

    // Replaces `target` with the collection in all the bytes received; throws EngineError as Read
    // does and leaves `target` unchanged then. `progress` hears only a final reading that
    // Finish has to do itself. The stream is used up either way.
    void Finish(store::Collection& target, IProgress* progress);

  private:
    void Grow(size_t atLeast);
    void CheckStart();
    void Advance();
    void RefuseQuickly() const;
    void FeedXml(const uint8_t* data, size_t size);

    std::shared_ptr<const order::KeyCollator> collator_;
    uint8_t* data_ = nullptr;
    size_t capacity_ = 0;
    size_t size_ = 0;
    size_t room_ = 0;        // of the last Room, until committed
    size_t prefaulted_ = 0;  // bytes from data_ whose pages have been asked for

    // The quick path: off for anything but an intact binary packet so far.
    bool quick_ = true;
    bool started_ = false;  // the first bytes have shown the form
    // The XML form is read as it arrives, and each piece's room is lent again for the next.
    std::unique_ptr<XmlStream> xml_;
    std::exception_ptr xmlError_;
    uint64_t xmlReceived_ = 0;  // bytes read by xml_ whose room was lent again
    std::optional<BinaryHeader> header_;
    std::unique_ptr<store::RecordCodec> codec_;
    std::unique_ptr<store::Collection::Loader> loader_;
    size_t parsed_ = 0;  // offset of the first record not yet indexed
    uint32_t records_ = 0;
};

}  // namespace midas::packet
