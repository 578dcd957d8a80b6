// Writes the engine registration record (all five keys) naming the library file that holds
// `addressInLibrary`, through the registry layer at its default root.
#pragma once

#include "midas/dsintf.h"

namespace midas::com {

Result RegisterLibrary(const void* addressInLibrary) noexcept;

}  // namespace midas::com
