// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The window's front end as seen from a worker thread: every call runs on the window's thread
// and the worker waits for it, so a question holds the operation until it is answered. Called
// on the window's own thread it simply forwards.
//
// What only counts never waits: packing and unpacking progress, a counting step's counts on
// their way to the last one, and the signs of life. The worker leaves the latest of them for the
// window's thread and goes on; counts that come faster than the window takes them are merged
// into the newest, and the window is handed one at most every kDrawInterval. A step that begins
// or ends, a notice and a question still wait for the window, and since every update travels
// the window's one queue in order, the window never shows a count after the step that follows.

#include <QMetaObject>
#include <QObject>
#include <QThread>
#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <type_traits>

#include "app/FrontEnd.h"

namespace velmora {

class ThreadedFrontEnd : public FrontEnd {
public:
    // target lives on context's thread. yielded runs there at each sign of life of the
    // operation (the window's own loop keeps running, so it is only a sign of progress).
    ThreadedFrontEnd(FrontEnd& target, QObject& context, std::function<void()> yielded = {});
    ~ThreadedFrontEnd() override;

    // Where packProgress's counts go, on context's thread. Set it before the operation starts.
    using PackProgress = std::function<void(std::uint64_t done, std::uint64_t total)>;
    void setPackProgress(PackProgress packed);
    // The same for unpackProgress's counts.
    void setUnpackProgress(PackProgress unpacked);

    void progress(const Progress& progress) override;
    void notice(const Notice& notice) override;
    bool ask(const Question& question) override;
    void stillWorking() override;
    bool hasTrash() const override { return target_.hasTrash(); }
    Status moveToTrash(const std::filesystem::path& file) override;
    void packProgress(std::uint64_t done, std::uint64_t total) override;
    void unpackProgress(std::uint64_t done, std::uint64_t total) override;

    // The least time between two counts or signs of life handed to the window: a window that
    // drew every one of them spent 0.9 s of a 1.7 s merge drawing, and the worker waited for it.
    static constexpr std::chrono::milliseconds kDrawInterval{50};

private:
    // The newest count of a counting step, and the signs of life, not yet taken by the window's
    // thread; shared with the update posted there, which may run after this front end is gone.
    struct PendingCount {
        std::mutex mutex;
        std::optional<Progress> count;  // the newest count not yet drawn
        int signs = 0;                  // signs of life not yet handed on
        bool posted = false;            // an update is on its way to context's thread
        std::chrono::steady_clock::time_point lastPosted{};
    };
    // Leaves a count or a sign of life for context's thread; posts an update when none is on
    // its way and the last left at least kDrawInterval ago.
    void leaveCount(std::optional<Progress> count);

    // The latest count not yet taken by the window's thread. Shared with the update posted
    // there, which may run after this front end is gone.
    struct PendingPack {
        std::mutex mutex;
        std::uint64_t done = 0;
        std::uint64_t total = 0;
        bool posted = false;  // an update is on its way to context's thread
        PackProgress packed;
    };

    template <typename F>
    std::invoke_result_t<F> call(F f) const {
        return relay(f);
    }

    template <typename F>
    std::invoke_result_t<F> relay(F f) const {
        using Result = std::invoke_result_t<F>;
        if (QThread::currentThread() == context_.thread()) return f();
        if constexpr (std::is_void_v<Result>) {
            QMetaObject::invokeMethod(&context_, f, Qt::BlockingQueuedConnection);
        } else {
            Result result{};
            QMetaObject::invokeMethod(
                &context_, [&result, &f] { result = f(); }, Qt::BlockingQueuedConnection);
            return result;
        }
    }

    FrontEnd& target_;
    QObject& context_;
    std::function<void()> yielded_;
    // Leaves the count for context's thread, or gives it at once on that thread.
    void leave(const std::shared_ptr<PendingPack>& pending, std::uint64_t done,
               std::uint64_t total) const;

    std::shared_ptr<PendingCount> count_ = std::make_shared<PendingCount>();
    std::shared_ptr<PendingPack> pack_ = std::make_shared<PendingPack>();
    std::shared_ptr<PendingPack> unpack_ = std::make_shared<PendingPack>();
};

}  // namespace velmora
