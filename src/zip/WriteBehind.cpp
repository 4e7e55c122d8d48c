// SPDX-License-Identifier: GPL-3.0-or-later
#include "zip/WriteBehind.h"

#include <algorithm>
#include <utility>

namespace velmora {

// Passes bytes from a producer to a writing thread through a bounded queue of buffers. put() fills
// a buffer that only the producer touches, handOver() moves it into the queue and takes an emptied
// one back, and run() writes the queue in order. Both sides wait on one condition variable, so
// they are woken with notify_all. finish() must come after the last put().
WriteBehind::WriteBehind(OutputFile& out)
    : out_(out), writer_(Work::WriteBehind, [this] { run(); }) {
    filling_.reserve(kWriteBehindBuffer);
}

WriteBehind::~WriteBehind() {
    finish();
}

bool WriteBehind::put(const std::uint8_t* bytes, std::size_t size) {
    if (failed_) return false;
    while (size > 0) {
        const std::size_t room = kWriteBehindBuffer - filling_.size();
        const std::size_t piece = std::min(room, size);
        filling_.insert(filling_.end(), bytes, bytes + piece);
        bytes += piece;
        size -= piece;
        if (filling_.size() == kWriteBehindBuffer && !handOver()) return false;
    }
    return true;
}

bool WriteBehind::handOver() {
    std::unique_lock lock(mutex_);
    changed_.wait(lock, [this] { return failed_ || queued_.size() < kWriteBehindBuffers; });
    if (failed_) return false;
    // The buffer being written has already left queued_, so up to six exist at once: four waiting,
    // one being written and one filling, 1.5 MiB in all.
    queued_.push_back(std::move(filling_));
    if (spare_.empty()) {
        filling_ = {};
        filling_.reserve(kWriteBehindBuffer);
    } else {
        filling_ = std::move(spare_.back());
        spare_.pop_back();
    }
    lock.unlock();
    changed_.notify_all();
    return true;
}

bool WriteBehind::finish() {
    if (finished_) return !failed_;
    finished_ = true;
    if (!filling_.empty()) static_cast<void>(handOver());  // a failure shows in failed_
    {
        const std::lock_guard lock(mutex_);
        closing_ = true;
    }
    changed_.notify_all();
    writer_.join();
    return !failed_;
}

void WriteBehind::run() {
    std::unique_lock lock(mutex_);
    for (;;) {
        changed_.wait(lock, [this] { return closing_ || !queued_.empty(); });
        if (queued_.empty()) return;  // closing, all written
        std::vector<std::uint8_t> buffer = std::move(queued_.front());
        queued_.pop_front();
        lock.unlock();
        // After a failure the rest of the queue is emptied unwritten, so finish() can still join.
        const bool written = failed_ || out_.write(buffer.data(), buffer.size());
        lock.lock();
        if (!written) failed_ = true;
        buffer.clear();
        spare_.push_back(std::move(buffer));
        changed_.notify_all();
    }
}

}  // namespace velmora
