// SPDX-License-Identifier: GPL-3.0-or-later
#include "base/WorkerPool.h"

#include "base/UsableCores.h"

namespace velmora {

// Runs jobs on a fixed set of threads. post() queues a job under mutex_ and wakes one thread; each
// thread loops in work(), taking the oldest job and running it with the lock released, until
// stop() sets stopping_.
unsigned PoolThreads() {
    return std::min(UsableCores(), kMaxPoolThreads);
}

WorkerPool::WorkerPool(Work work, unsigned threads) {
    threads_.reserve(threads);
    try {
        for (unsigned i = 0; i < threads; ++i) {
            threads_.emplace_back(work, [this] { this->work(); });
        }
    } catch (...) {
        stop();  // the threads started are not left waiting for jobs
        throw;
    }
}

WorkerPool::~WorkerPool() {
    stop();
}

void WorkerPool::stop() {
    {
        const std::lock_guard lock(mutex_);
        stopping_ = true;
        // Destroying a queued task breaks its promise, so its future throws instead of waiting
        // forever.
        queue_.clear();
    }
    wake_.notify_all();
    // Done with mutex_ released, as the threads need it to see stopping_; a job already running is
    // finished first.
    threads_.clear();  // each joins
}

void WorkerPool::post(std::function<void()> job) {
    {
        const std::lock_guard lock(mutex_);
        queue_.push_back(std::move(job));
    }
    wake_.notify_one();
}

void WorkerPool::work() {
    for (;;) {
        std::function<void()> job;
        {
            std::unique_lock lock(mutex_);
            wake_.wait(lock, [this] { return stopping_ || !queue_.empty(); });
            if (stopping_) return;
            job = std::move(queue_.front());
            queue_.pop_front();
        }
        job();
    }
}

}  // namespace velmora
