// A packet written into memory: the byte sink that callers and tests share.
#pragma once

#include <new>
#include <string>

#include "midas/dsintf.h"

namespace midas {

class StringSink : public IByteSink {
  public:
    // Memory running out is a failed write (the engine reports kWriteFailed), not an exception
    // thrown through the engine.
    bool Write(const void* data, size_t size) override {
        try {
            bytes.append(static_cast<const char*>(data), size);
            return true;
        } catch (const std::bad_alloc&) {
            return false;
        }
    }
    std::string bytes;
};

}  // namespace midas
