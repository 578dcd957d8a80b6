// The collection: field definitions and records, held in key order.
//
// Records are kept in their encoded form (RecordCodec): a loaded packet's record area lies in one
// block that the records point into (read straight into it, or copied there once); records
// written later go to arena chunks. The
// order (OrderIndex) holds record ids with their keys' rank prefixes, which decide most
// comparisons; the rest compare the keys themselves (KeyCollator). Positions are 0-based in key
// order; records with equal keys follow one another, a new one after those already there.
//
// Errors are thrown as EngineError; on any error the collection is unchanged.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "midas/dsintf.h"
#include "order/KeyCollator.h"
#include "store/OrderIndex.h"
#include "store/RecordArena.h"
#include "store/RecordCodec.h"
#include "store/Schema.h"

namespace midas::store {

class Collection {
  public:
    explicit Collection(std::shared_ptr<const order::KeyCollator> collator);

    // Replaces everything with an empty collection of these fields.
    void Create(Schema schema);

    // Builds a collection from a packet's records, copied one by one into one block, and replaces
    // this one with it only when all of them have arrived.
    class Loader;

    const Schema& schema() const { return schema_; }
    const std::shared_ptr<const order::KeyCollator>& collator() const { return collator_; }
    const RecordCodec& codec() const { return *codec_; }
    uint64_t Count() const { return order_.size(); }

    // Orders the records by the named field; -1 for none (records then keep their order).
    void SetKeyField(int field);
    int KeyField() const { return keyField_; }

    FieldValue Value(uint64_t position, uint32_t field) const;
    // The encoded bytes of the record at `position`.
    std::string_view RecordBytes(uint64_t position) const;

    uint64_t Insert(const FieldValue* values, uint32_t count, bool uniqueKey);
    uint64_t Modify(uint64_t position, const FieldValue* values, uint32_t count, bool uniqueKey);
    void Erase(uint64_t position);
    void Clear();

    bool FindPrefix(std::string_view text, uint64_t* position) const;
    bool FindExact(std::string_view text, uint64_t* position) const;

    // Calls fn(std::string_view encodedRecord) for every record in key order.
    template <typename Fn>
    void ForEach(Fn fn) const {
        order_.ScanFrom(0, [&](uint64_t, const OrderEntry& e) {
            fn(std::string_view(reinterpret_cast<const char*>(refs_[e.id].bytes),
                                refs_[e.id].length));
            return true;
        });
    }

  private:
    struct RecordRef {
        const uint8_t* bytes;
        uint64_t length;
    };

    std::string_view KeyOf(const uint8_t* record) const;
    std::string_view KeyOf(const OrderEntry& e) const { return KeyOf(refs_[e.id].bytes); }
    OrderEntry MakeEntry(uint32_t id, std::string_view key) const;
    // Key order of an entry against a key and its rank prefix.
    int Compare(const OrderEntry& e, uint64_t prefix, std::string_view key) const;
    int Compare(const OrderEntry& a, const OrderEntry& b) const;
    bool SameKey(const OrderEntry& e, const OrderEntry& entry, std::string_view key) const;
    uint64_t LowerBound(uint64_t prefix, std::string_view key) const;
    uint64_t UpperBound(uint64_t prefix, std::string_view key) const;
    void CheckPosition(uint64_t position) const;
    std::vector<FieldValue> Normalize(const FieldValue* values, uint32_t count) const;
    RecordRef Store(const std::vector<FieldValue>& values);
    uint32_t NewId(const RecordRef& ref);
    void Reorder();

    std::shared_ptr<const order::KeyCollator> collator_;
    Schema schema_;
    std::unique_ptr<RecordCodec> codec_;
    int keyField_ = -1;
    RecordArena records_;
    std::vector<RecordRef> refs_;  // by id
    std::vector<uint32_t> freeIds_;
    OrderIndex order_;
};

class Collection::Loader {
  public:
    // Records copied into a block of `recordBytes` bytes of the collection's own.
    Loader(Collection& target, Schema schema, uint64_t count, size_t recordBytes);
    // Records left where the reader found them: in a block that the reader hands over with
    // AdoptBlock before Finish(target).
    Loader(std::shared_ptr<const order::KeyCollator> collator, Schema schema, uint64_t count);

    // Copies the next record (`length` bytes, already measured by the reader) into the block.
    void Add(const uint8_t* record, size_t length);
    // Takes the next record (measured) where it lies.
    void Keep(const uint8_t* record, size_t length);
    // The block holding the kept records moved from `from` to `to` (it grew).
    void Moved(const uint8_t* from, size_t size, const uint8_t* to);
    // The block made by RecordArena::MapBlock holding the kept records; the collection frees it.
    void AdoptBlock(uint8_t* data, size_t size);
    // Puts the records into key order and makes them the target's.
    void Finish();
    void Finish(Collection& target);

  private:
    void Index(const uint8_t* record, size_t length);

    Collection* target_;
    Collection built_;
    uint8_t* block_ = nullptr;
    size_t used_ = 0;
    bool sorted_ = true;
};

}  // namespace midas::store
