// Failures inside the engine travel as EngineError up to the interface methods, which turn them
// into a Result and a message; nothing escapes the library.
#pragma once

#include <stdexcept>
#include <string>

#include "midas/dsintf.h"

namespace midas {

class EngineError : public std::runtime_error {
  public:
    EngineError(Result code, const std::string& message)
        : std::runtime_error(message), code_(code) {}
    Result code() const { return code_; }

  private:
    Result code_;
};

[[noreturn]] inline void Fail(Result code, const std::string& message) {
    throw EngineError(code, message);
}

}  // namespace midas
