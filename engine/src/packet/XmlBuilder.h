// Builds a collection from the events of an XML packet as they arrive: each record is encoded
// into the record area as soon as it ends, and nothing of the document is kept but the record
// being read. The record area is one block that grows in place, so a large packet needs its
// records' size in memory and little beside them. Every fault throws EngineError(kBadPacket).
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "packet/Base64.h"
#include "packet/XmlEvents.h"
#include "store/Collection.h"
#include "store/RecordCodec.h"
#include "store/Schema.h"

namespace midas::packet {

class XmlBuilder final : public XmlEvents {
  public:
    explicit XmlBuilder(std::shared_ptr<const order::KeyCollator> collator);
    ~XmlBuilder() override;
    XmlBuilder(const XmlBuilder&) = delete;
    XmlBuilder& operator=(const XmlBuilder&) = delete;

    void Start(const char* name, const char* const* attributes) override;
    void End() override;
    void Text(const char* text, size_t length) override;
    // At the end of the document: replaces `target` with the collection.
    void Finish(store::Collection& target);

  private:
    // Where the reader is: the elements of the form it follows, by depth.
    enum class Place { Top, Packet, Fields, Field, Properties, Records, Record, Value };

    void Enter(Place next);
    void Before(const char* what) const;
    std::string Where() const;
    void BeginRecords();
    void BeginRecord();
    // A value element's attributes: null="..." and encoding="..." (nullptr: none).
    void BeginValue(bool null, const char* encoding);
    void EndValue();
    void EndRecord();
    void ConvertText(std::string_view utf8);
    void Reserve(size_t bytes);
    void Append(std::string_view bytes);
    void Grow(size_t atLeast);

    std::shared_ptr<const order::KeyCollator> collator_;
    Place place_ = Place::Top;
    std::vector<Place> stack_;
    int skipping_ = 0;
    int depth_ = 0;
    bool seenFields_ = false, seenProperties_ = false;
    store::Schema schema_;
    std::optional<store::RecordCodec> codec_;
    std::optional<store::Collection::Loader> loader_;
    uint8_t* area_ = nullptr;
    size_t capacity_ = 0, used_ = 0;
    uint64_t records_ = 0;
    std::string where_;
    uint32_t values_ = 0;
    bool null_ = false, base64_ = false;
    std::string text_;       // a character of a text value that a piece cut
    std::string piece_;      // the last piece converted
    std::string textFault_;  // what was wrong with the text so far, told at the next tag
    Base64Decoder base64Decoder_;
    size_t recordStart_ = 0;  // where the record being read begins in the area
    size_t lengthAt_ = 0;     // where the value being read keeps its length
    size_t valueStart_ = 0;   // where its bytes begin
};

}  // namespace midas::packet
