// Runs the body of an interface method: every exception becomes a Result and a message kept for
// LastError(), so none crosses the library boundary.
#pragma once

#include <atomic>
#include <new>
#include <string>

#include "midas/dsintf.h"
#include "store/EngineError.h"

namespace midas::com {

template <typename Fn>
Result Guard(std::string& lastError, Fn&& body) noexcept {
    try {
        lastError.clear();
        return body();
    } catch (const EngineError& e) {
        lastError = e.what();
        return e.code();
    } catch (const std::bad_alloc&) {
        lastError = "out of memory";
        return kOutOfMemory;
    } catch (const std::exception& e) {
        try {
            lastError = e.what();
        } catch (...) {
        }
        return kInvalidArgument;
    } catch (...) {
        lastError = "unexpected failure";
        return kInvalidArgument;
    }
}

// Reference counting shared by the engine's objects.
class RefCount {
  public:
    uint32_t Add() { return ++count_; }
    uint32_t Drop() { return --count_; }

  private:
    std::atomic<uint32_t> count_{1};
};

// The identifier through which a cursor finds the engine's own base object behind an IDSBase.
inline constexpr Guid kIidEngineBase{
    0x6B1D3C52, 0x2E4F, 0x4A7B, {0x9C, 0x11, 0x5E, 0x8D, 0x20, 0x4F, 0x73, 0xA6}};

}  // namespace midas::com
