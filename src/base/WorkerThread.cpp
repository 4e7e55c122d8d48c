// SPDX-License-Identifier: GPL-3.0-or-later
#include "base/WorkerThread.h"

#include <pthread.h>

#include <utility>

namespace velmora {

// Names threads by their work and joins each one before its std::thread is destroyed or replaced,
// as either would end the program while it is joinable. The new thread sets its own name, then
// runs the job.
const char* WorkName(Work work) {
    switch (work) {
        case Work::Deflate:
            return "vm-deflate";
        case Work::WalkAhead:
            return "vm-walk-ahead";
        case Work::TextsCheck:
            return "vm-texts-check";
        case Work::TextsWalk:
            return "vm-texts-walk";
        case Work::MemberTexts:
            return "vm-member-texts";
        case Work::WriteBehind:
            return "vm-write-behind";
    }
    return "vm-worker";
}

WorkerThread::WorkerThread(Work work, std::function<void()> job)
    : thread_([work, job = std::move(job)] {
          // A name the system refuses leaves the thread unnamed, nothing worse.
          (void)pthread_setname_np(pthread_self(), WorkName(work));
          // An exception that leaves the job ends the program through std::terminate.
          job();
      }) {}

WorkerThread::~WorkerThread() {
    join();
}

WorkerThread& WorkerThread::operator=(WorkerThread&& other) noexcept {
    if (this != &other) {
        // The old job is waited for before its handle is overwritten.
        join();
        thread_ = std::move(other.thread_);
    }
    return *this;
}

void WorkerThread::join() {
    // False for an empty, moved-from or already joined thread, so a repeated join() does nothing.
    if (thread_.joinable()) thread_.join();
}

}  // namespace velmora
