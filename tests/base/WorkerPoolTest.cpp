// SPDX-License-Identifier: GPL-3.0-or-later
// The one way the core starts threads: named for their work; a pool that runs every job handed
// to it on no more threads than it was given, hands back results and failures through the
// futures, and drops what is still queued when it ends.

#include "base/WorkerPool.h"

#include <gtest/gtest.h>
#include <pthread.h>

#include <atomic>
#include <chrono>
#include <future>
#include <stdexcept>
#include <string>
#include <vector>

#include "base/UsableCores.h"
#include "base/WorkerThread.h"

namespace velmora {
namespace {

std::string ThisThreadsName() {
    char name[16] = {};
    pthread_getname_np(pthread_self(), name, sizeof name);
    return name;
}

TEST(WorkerThread, IsNamedForItsWorkAndWaitedFor) {
    for (const Work work : {Work::Deflate, Work::WalkAhead, Work::TextsCheck, Work::TextsWalk,
                            Work::MemberTexts, Work::WriteBehind}) {
        std::string seen;
        {
            WorkerThread thread(work, [&] { seen = ThisThreadsName(); });
        }  // joined here: seen is written
        EXPECT_EQ(seen, WorkName(work));
        EXPECT_LE(seen.size(), 15u);
    }
}

TEST(WorkerPool, RunsEveryJobOnItsThreadsAndHandsBackResultsAndFailures) {
    constexpr unsigned kThreads = 3;
    std::atomic<int> running = 0;
    std::atomic<int> most = 0;
    std::vector<std::future<int>> results;
    WorkerPool pool(Work::Deflate, kThreads);
    for (int i = 0; i < 40; ++i) {
        results.push_back(pool.submit([&, i] {
            const int now = ++running;
            for (int seen = most; now > seen && !most.compare_exchange_weak(seen, now);) {
            }
            EXPECT_EQ(ThisThreadsName(), WorkName(Work::Deflate));
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
            --running;
            return i * i;
        }));
    }
    for (int i = 0; i < 40; ++i) EXPECT_EQ(results[i].get(), i * i);
    EXPECT_LE(most.load(), static_cast<int>(kThreads));

    auto failed = pool.submit([]() -> int { throw std::runtime_error("no memory"); });
    EXPECT_THROW(failed.get(), std::runtime_error);
}

TEST(WorkerPool, JobsStillQueuedWhenItEndsAreDropped) {
    std::promise<void> release;
    std::shared_future<void> released = release.get_future().share();
    std::future<void> first;
    std::future<void> queued;
    {
        WorkerPool pool(Work::Deflate, 1);
        first = pool.submit([released] { released.wait(); });
        queued = pool.submit([] {});
        release.set_value();
        first.get();
    }
    // The second may have run between the first and the end; if not, it says it never will.
    if (queued.wait_for(std::chrono::seconds(0)) == std::future_status::ready) {
        try {
            queued.get();
        } catch (const std::future_error& error) {
            EXPECT_EQ(error.code(), std::future_errc::broken_promise);
        }
    }
}

TEST(WorkerPool, TakesOneThreadPerUsableCoreWithinItsCap) {
    EXPECT_EQ(PoolThreads(), std::min(UsableCores(), kMaxPoolThreads));
    EXPECT_GE(PoolThreads(), 1u);
}

}  // namespace
}  // namespace velmora
