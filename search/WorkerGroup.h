// A few threads that run one job together, the caller's thread among them, and are joined when
// the group ends: for work of one command that may use more than one core and must be over before
// the command returns.
#pragma once

#include <condition_variable>
#include <exception>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

namespace search {

class WorkerGroup {
  public:
    explicit WorkerGroup(unsigned size);
    ~WorkerGroup();
    WorkerGroup(const WorkerGroup&) = delete;
    WorkerGroup& operator=(const WorkerGroup&) = delete;

    // Calls job(0) .. job(size - 1), each on its own thread, and returns when all have returned;
    // the first exception a call threw is thrown again here.
    void Run(const std::function<void(unsigned)>& job);

    // The cores this process may use (at least 1).
    static unsigned Cores();

  private:
    void Serve(unsigned index);
    void Finished(unsigned index, std::exception_ptr error);

    std::mutex mutex_;
    std::condition_variable started_, finished_;
    const std::function<void(unsigned)>* job_ = nullptr;
    unsigned long round_ = 0;
    unsigned running_ = 0;
    bool ending_ = false;
    std::exception_ptr error_;
    std::vector<std::thread> threads_;
};

}  // namespace search
