/*
 * Picks the resident and peak sizes out of the kernel's status text, converts kB to bytes and
 * throws unless both were found.
 */
#include "ProcessMemory.h"

#include <fstream>
#include <sstream>
#include <stdexcept>
#include <string>

namespace bench {

ProcessMemory readProcessMemory() {
    std::ifstream status("/proc/self/status");
    if (!status) throw std::runtime_error("cannot read /proc/self/status");
    ProcessMemory memory;
    bool rss = false, hwm = false;
    std::string line;
    while (std::getline(status, line)) {
        std::istringstream fields(line);
        std::string name;
        uint64_t kilobytes = 0;
        // Extraction fails on lines whose second field is not a number; their names match neither
        // test below.
        fields >> name >> kilobytes;
        if (name == "VmRSS:") memory.residentBytes = kilobytes * 1024, rss = true;
        if (name == "VmHWM:") memory.peakBytes = kilobytes * 1024, hwm = true;
    }
    if (!rss || !hwm) throw std::runtime_error("no VmRSS/VmHWM in /proc/self/status");
    return memory;
}

}  // namespace bench
