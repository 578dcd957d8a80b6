// Timing and summary helpers shared by the runners.
#pragma once

#include <time.h>

#include <algorithm>
#include <chrono>
#include <stdexcept>
#include <vector>

namespace bench {

class Stopwatch {
  public:
    Stopwatch() : start_(std::chrono::steady_clock::now()) {}
    double seconds() const {
        return std::chrono::duration<double>(std::chrono::steady_clock::now() - start_).count();
    }

  private:
    std::chrono::steady_clock::time_point start_;
};

// This process's processor time in seconds: on a shared machine it shows how much of a wall time
// was our own work.
inline double processCpuSeconds() {
    timespec now{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) * 1e-9;
}

// The value below which the fraction `q` (0..1) of the samples lie (nearest rank).
inline double quantile(std::vector<double> samples, double q) {
    if (samples.empty()) throw std::invalid_argument("quantile of no samples");
    std::sort(samples.begin(), samples.end());
    const auto last = static_cast<double>(samples.size() - 1);
    return samples[static_cast<size_t>(std::clamp(q, 0.0, 1.0) * last + 0.5)];
}

inline double median(std::vector<double> samples) {
    return quantile(std::move(samples), 0.5);
}

}  // namespace bench
