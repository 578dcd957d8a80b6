// The class factory that DllGetClassObject hands out, one per engine class.
#pragma once

#include "com/Guard.h"
#include "midas/dsintf.h"

namespace midas::com {

// Builds objects of the one class whose id it was given. The private destructor leaves deletion to
// Release, so an instance must be created with new.
class ClassFactory final : public IClassFactory {
  public:
    explicit ClassFactory(const Guid& clsid) : clsid_(clsid) {}

    Result QueryInterface(const Guid& iid, void** out) override;
    uint32_t AddRef() override { return refs_.Add(); }
    uint32_t Release() override;
    Result CreateInstance(IUnknown* outer, const Guid& iid, void** out) override;
    Result LockServer(bool) override { return kOk; }

    // CreateInstance makes a cursor for any id but kClsidDSBase, so ids need this check
    // beforehand.
    static bool Knows(const Guid& clsid) {
        return clsid == kClsidDSBase || clsid == kClsidDSCursor;
    }

  private:
    ~ClassFactory() = default;

    RefCount refs_;
    Guid clsid_;
};

}  // namespace midas::com
