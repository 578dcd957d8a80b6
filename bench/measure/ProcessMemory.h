// Memory of this process as the kernel counts it.
#pragma once

#include <cstdint>

namespace bench {

struct ProcessMemory {
    uint64_t residentBytes = 0;  // VmRSS
    uint64_t peakBytes = 0;      // VmHWM
};

ProcessMemory readProcessMemory();

}  // namespace bench
