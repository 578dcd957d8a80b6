/*
 * Formats figures through a 64-byte buffer, which cuts longer text, and scales seconds by size:
 * 0.0025 becomes "2.50 ms".
 */
#include "measure/Units.h"

#include <cstdio>

namespace bench {

std::string format(const char* pattern, double value) {
    char text[64];
    std::snprintf(text, sizeof text, pattern, value);
    return text;
}

std::string duration(double seconds) {
    if (seconds < 1e-3) return format("%.2f µs", seconds * 1e6);
    if (seconds < 1.0) return format("%.2f ms", seconds * 1e3);
    return format("%.2f s", seconds);
}

}  // namespace bench
