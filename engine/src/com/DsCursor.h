// The engine's cursor object behind IDSCursor: positions and record access on one DsBase.
#pragma once

#include <string>

#include "com/DsBase.h"
#include "com/Guard.h"
#include "midas/dsintf.h"

namespace midas::com {

// Holds a counted reference to its collection, so the collection outlives the cursor even when the
// caller releases it first. Several cursors may share one collection, each with its own error
// text.
class DsCursor final : public IDSCursor {
  public:
    Result QueryInterface(const Guid& iid, void** out) override;
    uint32_t AddRef() override { return refs_.Add(); }
    uint32_t Release() override;

    Result Attach(IDSBase* base) override;
    // An unattached cursor counts 0 records, while the other record methods report an error.
    uint64_t RecordCount() override { return base_ ? base_->RecordCount() : 0; }
    Result GetValue(uint64_t position, uint32_t field, FieldValue* out) override;
    Result InsertRecord(const FieldValue* values, uint32_t count, bool uniqueKey,
                        uint64_t* newPosition) override;
    Result ModifyRecord(uint64_t position, const FieldValue* values, uint32_t count, bool uniqueKey,
                        uint64_t* newPosition) override;
    Result DeleteRecord(uint64_t position) override;
    Result LocatePrefix(const char* text, size_t size, uint64_t* position) override;
    Result LocateExact(const char* text, size_t size, uint64_t* position) override;
    const char* LastError() override { return lastError_.c_str(); }

  private:
    ~DsCursor();
    store::Collection& Records();
    // The body stands in DsCursor.cpp, so only code there can instantiate it.
    template <typename Find>
    Result Locate(const char* text, size_t size, uint64_t* position, Find find);

    RefCount refs_;
    std::string lastError_;
    // A plain pointer that owns one reference: whoever replaces it must release the old one, as
    // Attach does.
    DsBase* base_ = nullptr;
};

}  // namespace midas::com
