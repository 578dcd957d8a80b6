/*
 * Starts the workers, then alternates on the calling thread between a short wait for their end and
 * a call of `tick`. The count of running workers and the first exception are shared under one
 * mutex; the stop flag is atomic, and `work` has to look at it for a stop to take effect.
 */
#include "report/WorkerThreads.h"

#include <sched.h>

#include <QThread>
#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <exception>
#include <memory>
#include <mutex>
#include <vector>

namespace report {

namespace {

// Often enough for a progress window to follow, rarely enough to cost nothing.
constexpr std::chrono::milliseconds kTick(20);

}  // namespace

unsigned WorkerThreads(unsigned threads) {
    if (threads != kSpareCores) return threads;
    constexpr unsigned kMost = 16;
    cpu_set_t set;
    const int cores = sched_getaffinity(0, sizeof set, &set) == 0 ? CPU_COUNT(&set) : 1;
    // Eight cores give 7 threads, 32 give 16, and a single core gives 0, with which RunOnWorkers
    // runs no work and still calls `tick` once.
    return std::min(kMost, static_cast<unsigned>(std::max(cores, 1)) - 1);
}

bool RunOnWorkers(unsigned threads,
                  const std::function<void(unsigned index, const std::atomic<bool>& stop)>& work,
                  const std::function<bool()>& tick) {
    std::atomic<bool> stop = false;
    std::mutex mutex;
    std::condition_variable ended;
    unsigned running = threads;
    std::exception_ptr failure;
    std::vector<std::unique_ptr<QThread>> workers;
    for (unsigned i = 0; i < threads; ++i) {
        workers.emplace_back(QThread::create([&, i] {
            try {
                work(i, stop);
            } catch (...) {
                std::lock_guard lock(mutex);
                if (!failure) failure = std::current_exception();
                stop = true;
            }
            std::lock_guard lock(mutex);
            --running;
            ended.notify_all();
        }));
        workers.back()->start();
    }
    bool stopped = false;
    for (;;) {
        {
            std::unique_lock lock(mutex);
            if (ended.wait_for(lock, kTick, [&] { return running == 0; })) break;
        }
        if (!stop && !tick()) {
            stopped = true;
            stop = true;
        }
    }
    // A worker counts itself out before its thread has ended, and the thread uses these locals by
    // reference, so each is joined before they go.
    for (auto& worker : workers) worker->wait();
    if (failure) std::rethrow_exception(failure);
    if (!stopped && !tick()) stopped = true;
    return !stopped;
}

}  // namespace report
