// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// One run at a time: an advisory lock (flock) on a hidden lock file. The kernel lets go of
// the lock when its holder ends, however it ends, so a crashed holder never blocks anyone.
// The holder removes the file as it lets go; whoever was waiting on the removed file sees
// that and locks the file now in its place, and a file left by a crash is simply taken over.
// Within one process a lock already held is shared and counted, so that nested users (the
// command line's session and the operation it starts) do not lock each other out.

#include <filesystem>

namespace velmora {

class RunLock {
public:
    enum class Wait { No, Yes };
    enum class Outcome { Held, Busy, Failed };

    RunLock() = default;
    RunLock(RunLock&& other) noexcept;
    RunLock& operator=(RunLock&& other) noexcept;
    RunLock(const RunLock&) = delete;
    RunLock& operator=(const RunLock&) = delete;
    ~RunLock();

    // Locks lockFile, creating it if need be. Busy: another holder and no waiting (or the
    // wait was interrupted by a signal); Failed: the file cannot be created or locked.
    static RunLock Acquire(const std::filesystem::path& lockFile, Wait wait, Outcome& outcome);

    // The lock file of a packet archive: hidden, beside it.
    static std::filesystem::path ForPacket(const std::filesystem::path& archive);
    // The lock file of a program folder (its work areas and settings).
    static std::filesystem::path ForProgramFolder(const std::filesystem::path& folder);

    bool held() const { return !file_.empty(); }
    void release();

private:
    explicit RunLock(std::filesystem::path file) : file_(std::move(file)) {}

    std::filesystem::path file_;
};

}  // namespace velmora
