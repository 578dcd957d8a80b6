/*
 * Keeps size - 1 threads waiting and runs each job on them and on the caller's thread. Run
 * publishes the job under the mutex and raises round_; each thread then calls it with its own
 * index, and the last call to finish wakes Run. Run must return before it is called again, as
 * there is room for one job only.
 */
#include "WorkerGroup.h"

#include <sched.h>

#include <algorithm>
#include <utility>

namespace search {

WorkerGroup::WorkerGroup(unsigned size) {
    for (unsigned i = 1; i < size; ++i) threads_.emplace_back([this, i] { Serve(i); });
}

WorkerGroup::~WorkerGroup() {
    {
        std::lock_guard lock(mutex_);
        ending_ = true;
    }
    started_.notify_all();
    for (std::thread& t : threads_) t.join();
}

unsigned WorkerGroup::Cores() {
    cpu_set_t set;
    if (sched_getaffinity(0, sizeof set, &set) == 0) return std::max(1, CPU_COUNT(&set));
    return std::max(1u, std::thread::hardware_concurrency());
}

void WorkerGroup::Finished(unsigned, std::exception_ptr error) {
    std::lock_guard lock(mutex_);
    if (error && !error_) error_ = error;
    if (--running_ == 0) finished_.notify_one();
}

void WorkerGroup::Serve(unsigned index) {
    unsigned long seen = 0;
    for (;;) {
        const std::function<void(unsigned)>* job = nullptr;
        {
            std::unique_lock lock(mutex_);
            // Comparing round numbers lets a thread that starts late still join a round already
            // announced, and keeps it from running the same round twice.
            started_.wait(lock, [&] { return ending_ || round_ != seen; });
            if (ending_) return;
            seen = round_;
            job = job_;
        }
        std::exception_ptr error;
        try {
            (*job)(index);
        } catch (...) {
            error = std::current_exception();
        }
        Finished(index, error);
    }
}

void WorkerGroup::Run(const std::function<void(unsigned)>& job) {
    {
        std::lock_guard lock(mutex_);
        job_ = &job;
        running_ = static_cast<unsigned>(threads_.size()) + 1;
        error_ = nullptr;
        ++round_;
    }
    started_.notify_all();
    // Held back rather than thrown at once: the other threads still use job, which must outlive
    // their calls.
    std::exception_ptr error;
    try {
        job(0);
    } catch (...) {
        error = std::current_exception();
    }
    Finished(0, error);
    std::unique_lock lock(mutex_);
    finished_.wait(lock, [&] { return running_ == 0; });
    if (error_) std::rethrow_exception(std::exchange(error_, nullptr));
}

}  // namespace search
