// The two entries MIDAS.DLL exports.
#include <new>
#include <type_traits>

#include "com/ClassFactory.h"
#include "com/SelfRegistration.h"
#include "midas/dsintf.h"

using midas::Guid;
using midas::Result;

extern "C" __attribute__((visibility("default"))) Result DllGetClassObject(const Guid* clsid,
                                                                           const Guid* iid,
                                                                           void** out) {
    // Checked before the other arguments, because out is set to null next and stays so when a
    // later test fails.
    if (out == nullptr) return midas::kInvalidArgument;
    *out = nullptr;
    if (clsid == nullptr || iid == nullptr) return midas::kInvalidArgument;
    if (!midas::com::ClassFactory::Knows(*clsid)) return midas::kClassNotAvailable;
    // The nothrow form turns lack of memory into a null pointer, so that no exception leaves this
    // C entry.
    auto* factory = new (std::nothrow) midas::com::ClassFactory(*clsid);
    if (factory == nullptr) return midas::kOutOfMemory;
    const Result r = factory->QueryInterface(*iid, out);
    // Gives back the creating reference. After a successful query the caller's reference keeps the
    // factory alive; after a refused one nothing does.
    factory->Release();
    return r;
}

extern "C" __attribute__((visibility("default"))) Result DllRegisterServer() {
    // Its own address is what identifies the library file to register.
    return midas::com::RegisterLibrary(reinterpret_cast<const void*>(&DllRegisterServer));
}

// Both entries must keep the header's signatures.
static_assert(std::is_same_v<decltype(&DllGetClassObject), DllGetClassObjectFn>);
static_assert(std::is_same_v<decltype(&DllRegisterServer), DllRegisterServerFn>);
