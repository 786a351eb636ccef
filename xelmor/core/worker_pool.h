// A few threads kept for splitting one synchronous computation: Run hands the same job to
// every worker and to the caller and returns when all of them have finished it. Work that is
// already shared out over threads of its own (one image of a scan per thread) keeps the pools
// made on those threads to the calling thread alone.
#pragma once

#include <condition_variable>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

namespace xelmor {

class WorkerPool {
public:
    // One worker fewer than the machine has cores (the caller is the last one); none while a
    // SingleThreadScope lives on the calling thread.
    WorkerPool();
    ~WorkerPool();
    WorkerPool(const WorkerPool&) = delete;
    WorkerPool& operator=(const WorkerPool&) = delete;

    // Number of threads that run a job, the caller included.
    int Threads() const { return static_cast<int>(workers_.size()) + 1; }

    // Runs job() on every worker and on the calling thread; returns when every call returned.
    // The job shares its work out itself (for example through an atomic counter).
    void Run(const std::function<void()>& job);

private:
    void Loop();

    std::mutex runMutex_; // one Run at a time
    std::mutex mutex_;
    std::condition_variable wake_, done_;
    const std::function<void()>* job_ = nullptr;
    unsigned long generation_ = 0;
    int busy_ = 0;
    bool stop_ = false;
    std::vector<std::thread> workers_;
};

// While an object lives, every WorkerPool made on its thread has no workers: the computations
// that would share their work out run on that thread alone. Threads that each carry one piece
// of a larger job set it, so that J of them keep J cores busy rather than J times the cores.
// Scopes nest.
class SingleThreadScope {
public:
    SingleThreadScope();
    ~SingleThreadScope();
    SingleThreadScope(const SingleThreadScope&) = delete;
    SingleThreadScope& operator=(const SingleThreadScope&) = delete;

    // True while a scope lives on the calling thread.
    static bool Active();
};

} // namespace xelmor
