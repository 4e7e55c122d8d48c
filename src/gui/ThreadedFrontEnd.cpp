// SPDX-License-Identifier: GPL-3.0-or-later
#include "gui/ThreadedFrontEnd.h"

namespace velmora {

ThreadedFrontEnd::ThreadedFrontEnd(FrontEnd& target, QObject& context,
                                   std::function<void()> yielded)
    : target_(target), context_(context), yielded_(std::move(yielded)) {}

ThreadedFrontEnd::~ThreadedFrontEnd() = default;

void ThreadedFrontEnd::progress(const Progress& progress) {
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
    if (yielded_) relay([&] { yielded_(); });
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
                pending->posted = false;
                latestDone = pending->done;
                latestTotal = pending->total;
                counted = pending->packed;
            }
            if (counted) counted(latestDone, latestTotal);
        },
        Qt::QueuedConnection);
}

}  // namespace velmora
