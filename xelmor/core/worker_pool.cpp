/*
 * A pool whose workers sleep until the job generation changes. Run stores a pointer to the job,
 * counts the workers in busy_, bumps generation_, runs the job itself and waits until busy_ falls
 * to zero. A thread-local counter of SingleThreadScope objects makes pools built under a scope
 * workerless.
 */
#include "xelmor/core/worker_pool.h"

namespace xelmor {

namespace {
// The SingleThreadScope objects living on this thread.
thread_local int t_singleThreadScopes = 0;
} // namespace

SingleThreadScope::SingleThreadScope() {
    ++t_singleThreadScopes;
}

SingleThreadScope::~SingleThreadScope() {
    --t_singleThreadScopes;
}

bool SingleThreadScope::Active() {
    return t_singleThreadScopes > 0;
}

WorkerPool::WorkerPool() {
    // If hardware_concurrency reports 0 or 1, no worker is made and Run calls the job directly.
    const unsigned cores = SingleThreadScope::Active() ? 1 : std::thread::hardware_concurrency();
    for (unsigned i = 1; i < cores; ++i)
        workers_.emplace_back([this] { Loop(); });
}

WorkerPool::~WorkerPool() {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        // stop_ is set under the lock, so a worker cannot miss it between its check and its wait.
        stop_ = true;
    }
    wake_.notify_all();
    for (std::thread& worker : workers_)
        worker.join();
}

void WorkerPool::Run(const std::function<void()>& job) {
    std::lock_guard<std::mutex> runLock(runMutex_);
    if (workers_.empty()) {
        job();
        return;
    }
    {
        std::lock_guard<std::mutex> lock(mutex_);
        // The pointer stays valid because Run does not return until every worker has finished the
        // job.
        job_ = &job;
        busy_ = static_cast<int>(workers_.size());
        ++generation_;
    }
    wake_.notify_all();
    job();
    std::unique_lock<std::mutex> lock(mutex_);
    done_.wait(lock, [this] { return busy_ == 0; });
    job_ = nullptr;
}

void WorkerPool::Loop() {
    unsigned long seen = 0;
    std::unique_lock<std::mutex> lock(mutex_);
    for (;;) {
        wake_.wait(lock, [&] { return stop_ || generation_ != seen; });
        if (stop_)
            return;
        // Each worker remembers the generation it ran, so that it runs each job once and ignores
        // spurious wakeups.
        seen = generation_;
        const std::function<void()>* job = job_;
        lock.unlock();
        (*job)();
        lock.lock();
        if (--busy_ == 0)
            done_.notify_one();
    }
}

} // namespace xelmor
