// Work on other threads while the calling thread stays free for progress and the windows' events.
#pragma once

#include <atomic>
#include <functional>

namespace report {

// As many worker threads as the machine has spare cores.
inline constexpr unsigned kSpareCores = ~0u;

// The threads that `threads` asks for: kSpareCores is one less than the cores this process may
// use, at most sixteen; any other number is itself.
unsigned WorkerThreads(unsigned threads);

// Runs `work` on `threads` threads at once (each is given its number from 0 and the stop flag)
// and meanwhile calls `tick` on the calling thread every few milliseconds, and once more when all
// have ended. Once `tick` returns false or a worker throws, the stop flag is set for the others;
// the first exception is rethrown here when all have ended. Returns false when `tick` stopped it.
bool RunOnWorkers(unsigned threads,
                  const std::function<void(unsigned index, const std::atomic<bool>& stop)>& work,
                  const std::function<bool()>& tick);

}  // namespace report
