/*
 * Passes buffers from a producing thread to one writing thread through a queue of at most four
 * under one mutex, and reuses the written buffers; after a failed write, put refuses more and what
 * is still queued is dropped.
 */
#include "staging/WriteBehind.h"

#include <utility>

namespace velmora {

// The thread may run before this returns; writer_ is declared last, so the mutex, queue and flags
// exist by then.
WriteBehind::WriteBehind(OutputFile& out) : out_(out), writer_([this] { run(); }) {}

WriteBehind::~WriteBehind() {
    finish();
}

bool WriteBehind::put(const std::uint8_t* bytes, std::size_t size) {
    std::unique_lock lock(mutex_);
    changed_.wait(lock, [this] { return failed_ || queued_.size() < kWriteBehindBuffers; });
    if (failed_) return false;
    std::vector<std::uint8_t> buffer;
    if (!spare_.empty()) {
        buffer = std::move(spare_.back());
        spare_.pop_back();
    }
    buffer.assign(bytes, bytes + size);
    queued_.push_back(std::move(buffer));
    changed_.notify_all();
    return true;
}

bool WriteBehind::finish() {
    {
        const std::lock_guard lock(mutex_);
        closing_ = true;
    }
    changed_.notify_all();
    if (writer_.joinable()) writer_.join();
    return !failed_;
}

void WriteBehind::run() {
    std::unique_lock lock(mutex_);
    for (;;) {
        changed_.wait(lock, [this] { return closing_ || !queued_.empty(); });
        if (queued_.empty()) return;  // closing, all written
        std::vector<std::uint8_t> buffer = std::move(queued_.front());
        queued_.pop_front();
        // Unlocked while writing, so that put can queue meanwhile; failed_ is changed only by this
        // thread.
        lock.unlock();
        const bool written = failed_ || out_.write(buffer.data(), buffer.size());
        lock.lock();
        if (!written) failed_ = true;
        spare_.push_back(std::move(buffer));
        changed_.notify_all();
    }
}

}  // namespace velmora
