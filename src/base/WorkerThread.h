// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Every thread the core starts is started here, named for the work it does, so that top -H,
// gdb and a ThreadSanitizer report tell them apart; the names are listed in one table
// (WorkerThread.cpp). They all run at the priority of the thread that starts them: the window
// lowers its operation's thread once, and every thread started from it follows.

#include <functional>
#include <thread>

namespace velmora {

enum class Work {
    Deflate,      // a WorkerPool's thread deflating pieces of a file
    WalkAhead,    // a big stream's blocks followed ahead of the inflating
    TextsCheck,   // the destination's texts inflated behind the run
    TextsWalk,    // their stream followed alone, for the join point sooner
    MemberTexts,  // a member's texts inflated ahead of the merge reading them
    WriteBehind,  // an unpacked member's bytes written while the next are inflated
};

// What a thread of that work is called (at most 15 characters, as the system keeps).
const char* WorkName(Work work);

class WorkerThread {
public:
    WorkerThread() = default;
    // Starts job on a thread of its own; throws std::system_error, as std::thread does, when
    // no thread can be had.
    WorkerThread(Work work, std::function<void()> job);
    ~WorkerThread();  // waits for the job
    WorkerThread(WorkerThread&& other) noexcept = default;
    WorkerThread& operator=(WorkerThread&& other) noexcept;
    WorkerThread(const WorkerThread&) = delete;
    WorkerThread& operator=(const WorkerThread&) = delete;

    bool joinable() const { return thread_.joinable(); }
    void join();

private:
    std::thread thread_;
};

}  // namespace velmora
