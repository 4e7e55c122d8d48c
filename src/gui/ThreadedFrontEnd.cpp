// SPDX-License-Identifier: GPL-3.0-or-later
#include "gui/ThreadedFrontEnd.h"

namespace velmora {

// Carries an operation's calls from its worker thread to context_'s thread in two ways. Messages,
// questions and signs of life go through relay, which blocks the worker until the call has
// returned. Pack and unpack counts go through leave, which stores them under a mutex and keeps at
// most one update of each kind queued.
ThreadedFrontEnd::ThreadedFrontEnd(FrontEnd& target, QObject& context,
                                   std::function<void()> yielded)
    : target_(target), context_(context), yielded_(std::move(yielded)) {}

ThreadedFrontEnd::~ThreadedFrontEnd() = default;

namespace {

// A count on the way to a counting step's last, or the purge's work after its count on the
// way to its end: the only progress that need not wait.
bool IsPassingCount(const Progress& p) {
    if (p.step == Step::Purging && p.finishing > 0 && p.finishing < Progress::kFinishingScale) {
        return true;
    }
    return (p.step == Step::Merging || p.step == Step::Purging) && p.done > 0 && p.done < p.total;
}

}  // namespace

void ThreadedFrontEnd::progress(const Progress& progress) {
    if (QThread::currentThread() != context_.thread() && IsPassingCount(progress)) {
        leaveCount(progress);
        return;
    }
    {
        // A count left undrawn is older than this step: it must not be drawn after it.
        const std::lock_guard lock(count_->mutex);
        count_->count.reset();
    }
    call([&] { target_.progress(progress); });
}

void ThreadedFrontEnd::notice(const Notice& notice) {
    call([&] { target_.notice(notice); });
}

Status ThreadedFrontEnd::moveToTrash(const std::filesystem::path& file) {
    Status moved = Status::Ok();
    call([&] { moved = target_.moveToTrash(file); });
    return moved;
}

bool ThreadedFrontEnd::ask(const Question& question) {
    return call([&] { return target_.ask(question); });
}

void ThreadedFrontEnd::stillWorking() {
    if (!yielded_) return;
    if (QThread::currentThread() == context_.thread()) {
        yielded_();
        return;
    }
    leaveCount(std::nullopt);
}

void ThreadedFrontEnd::leaveCount(std::optional<Progress> count) {
    const auto now = std::chrono::steady_clock::now();
    {
        const std::lock_guard lock(count_->mutex);
        if (count) {
            count_->count = count;
        } else {
            ++count_->signs;
        }
        if (count_->posted || now - count_->lastPosted < kDrawInterval) return;
        count_->posted = true;
        count_->lastPosted = now;
    }
    // The update holds what it draws with, not this front end: the target (the window) lives on
    // context's thread, and so does the update.
    QMetaObject::invokeMethod(
        &context_,
        [pending = count_, &target = target_, yielded = yielded_] {
            std::optional<Progress> latest;
            int signs = 0;
            {
                const std::lock_guard lock(pending->mutex);
                pending->posted = false;
                latest = pending->count;
                pending->count.reset();
                signs = pending->signs;
                pending->signs = 0;
            }
            if (latest) target.progress(*latest);
            for (int i = 0; i < signs; ++i) yielded();
        },
        Qt::QueuedConnection);
}

void ThreadedFrontEnd::setPackProgress(PackProgress packed) {
    const std::lock_guard lock(pack_->mutex);
    pack_->packed = std::move(packed);
}

void ThreadedFrontEnd::setUnpackProgress(PackProgress unpacked) {
    const std::lock_guard lock(unpack_->mutex);
    unpack_->packed = std::move(unpacked);
}

void ThreadedFrontEnd::packProgress(std::uint64_t done, std::uint64_t total) {
    leave(pack_, done, total);
}

void ThreadedFrontEnd::unpackProgress(std::uint64_t done, std::uint64_t total) {
    leave(unpack_, done, total);
}

void ThreadedFrontEnd::leave(const std::shared_ptr<PendingPack>& pending, std::uint64_t done,
                             std::uint64_t total) const {
    if (QThread::currentThread() == context_.thread()) {
        if (pending->packed) pending->packed(done, total);
        return;
    }
    {
        const std::lock_guard lock(pending->mutex);
        if (!pending->packed) return;
        pending->done = done;
        pending->total = total;
        if (pending->posted) return;  // the update on its way takes this count too
        // Counts of 10, 20 and 30 left before the window is free thus cause one update, which
        // reports 30.
        pending->posted = true;
    }
    QMetaObject::invokeMethod(
        &context_,
        [pending] {
            std::uint64_t latestDone = 0;
            std::uint64_t latestTotal = 0;
            PackProgress counted;
            {
                const std::lock_guard lock(pending->mutex);
                // Cleared under the same lock that reads the counts, so a count left afterwards
                // posts an update of its own and is not lost.
                pending->posted = false;
                latestDone = pending->done;
                latestTotal = pending->total;
                // Copied so that the callback runs without the mutex, and the worker can leave new
                // counts while the window draws.
                counted = pending->packed;
            }
            if (counted) counted(latestDone, latestTotal);
        },
        Qt::QueuedConnection);
}

}  // namespace velmora
