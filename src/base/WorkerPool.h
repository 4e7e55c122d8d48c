// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// A few threads that run the jobs handed to them, in any order; each job's result comes back
// through its future. Jobs still queued when the pool ends are dropped (their futures say
// so). For work that never waits on another job: a job that does would hold a thread the
// others may need.

#include <algorithm>
#include <condition_variable>
#include <deque>
#include <functional>
#include <future>
#include <memory>
#include <mutex>
#include <type_traits>
#include <utility>
#include <vector>

#include "base/WorkerThread.h"

namespace velmora {

// Each pool thread holds what its job works on in memory (a deflater holds its compressor
// and about two pieces of a file), so the threads are capped whatever the machine's cores:
// with more, the peak would grow with them.
inline constexpr unsigned kMaxPoolThreads = 4;
static_assert(kMaxPoolThreads >= 1);

// The threads a pool gets: one per core the process may use, within kMaxPoolThreads.
unsigned PoolThreads();

class WorkerPool {
public:
    WorkerPool(Work work, unsigned threads);
    ~WorkerPool();
    WorkerPool(const WorkerPool&) = delete;
    WorkerPool& operator=(const WorkerPool&) = delete;

    template <typename Job>
    std::future<std::invoke_result_t<Job>> submit(Job job) {
        using Result = std::invoke_result_t<Job>;
        auto task = std::make_shared<std::packaged_task<Result()>>(std::move(job));
        auto result = task->get_future();
        // A job that throws (no memory) hands the exception to its future.
        post([task] { (*task)(); });
        return result;
    }

private:
    void post(std::function<void()> job);
    void stop();
    void work();

    std::mutex mutex_;
    std::condition_variable wake_;
    std::deque<std::function<void()>> queue_;
    bool stopping_ = false;
    std::vector<WorkerThread> threads_;
};

}  // namespace velmora
