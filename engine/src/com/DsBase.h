// The engine's collection object behind IDSBase.
#pragma once

#include <memory>
#include <string>

#include "com/Guard.h"
#include "midas/dsintf.h"
#include "order/KeyCollator.h"
#include "packet/PacketStream.h"
#include "store/Collection.h"

namespace midas::com {

// The three interfaces share one count, one error text, one collection and at most one load in
// pieces. Objects must be made with new, because Release ends their life with delete.
class DsBase final : public IDSBase, public IDSLoadProgress, public IDSLoadStream {
  public:
    DsBase();

    // One reference count for all interfaces.
    Result QueryInterface(const Guid& iid, void** out) override;
    uint32_t AddRef() override { return refs_.Add(); }
    uint32_t Release() override;

    Result CreateEmpty(const FieldDesc* fields, uint32_t count) override;
    Result LoadPacket(const void* data, size_t size) override;
    Result WritePacket(PacketForm form, IByteSink* sink) override;
    uint32_t FieldCount() override;
    Result GetFieldDesc(uint32_t field, FieldDesc* out) override;
    Result SetKeyField(const char* name) override;
    uint64_t RecordCount() override { return collection_.Count(); }
    Result EmptyRecords() override;
    // The pointer goes into lastError_, so it holds only until the next guarded call clears or
    // rewrites the text.
    const char* LastError() override { return lastError_.c_str(); }
    // Only the pointer is stored, so the object must stay alive until it is replaced or the loads
    // using it are over.
    void SetProgress(IProgress* progress) override { progress_ = progress; }

    Result BeginLoad(uint64_t expectedSize) override;
    Result LoadRoom(void** data, size_t* size) override;
    Result LoadCommit(size_t size) override;
    Result EndLoad() override;
    // Does nothing when no load is under way.
    void CancelLoad() override { stream_.reset(); }

    store::Collection& collection() { return collection_; }

  private:
    // Private, so that outside code cannot bypass Release.
    ~DsBase() = default;

    RefCount refs_;
    std::string lastError_;
    store::Collection collection_;
    IProgress* progress_ = nullptr;
    std::unique_ptr<packet::PacketStream> stream_;  // a load in pieces under way
};

}  // namespace midas::com
