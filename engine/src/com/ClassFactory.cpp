/*
 * Creates the engine's collection and cursor objects and hands them out through the requested
 * interface. Lifetimes rest on reference counts, which a successful query raises for the caller.
 */
#include "com/ClassFactory.h"

#include <string>

#include "com/DsBase.h"
#include "com/DsCursor.h"

namespace midas::com {

Result ClassFactory::QueryInterface(const Guid& iid, void** out) {
    if (out == nullptr) return kInvalidArgument;
    if (iid == kIidUnknown || iid == kIidClassFactory) {
        *out = static_cast<IClassFactory*>(this);
        AddRef();
        return kOk;
    }
    *out = nullptr;
    return kNoInterface;
}

uint32_t ClassFactory::Release() {
    // The count is kept in a local because refs_ is gone after the delete.
    const uint32_t left = refs_.Drop();
    if (left == 0) delete this;
    return left;
}

Result ClassFactory::CreateInstance(IUnknown* outer, const Guid& iid, void** out) {
    if (out == nullptr) return kInvalidArgument;
    *out = nullptr;
    if (outer != nullptr) return kInvalidArgument;
    std::string ignored;
    return Guard(ignored, [&] {
        IUnknown* object = clsid_ == kClsidDSBase
                               ? static_cast<IUnknown*>(static_cast<IDSBase*>(new DsBase))
                               : static_cast<IUnknown*>(new DsCursor);
        const Result r = object->QueryInterface(iid, out);
        // Gives up the creation reference: after a successful query the caller's keeps the object
        // alive, otherwise it is destroyed here.
        object->Release();
        return r;
    });
}

}  // namespace midas::com
