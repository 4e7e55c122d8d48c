// SPDX-License-Identifier: GPL-3.0-or-later
#include "staging/RunLock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <utility>

#include "base/Interruption.h"
#include "base/AreaFiles.h"

namespace fs = std::filesystem;

namespace velmora {
namespace {

constexpr std::string_view kLockSuffix = ".lock";
constexpr std::string_view kProgramFolderLock = "program";
constexpr mode_t kLockFileMode = 0644;  // others may open it to wait on it
constexpr std::chrono::milliseconds kRetryInterval{50};  // how often a waiting run asks again

struct Held {
    int fd = -1;
    int users = 0;
    pid_t owner = 0;  // a child made by fork() holds nothing of its parent's
};

// The locks this process holds, by lock file.
std::map<std::string, Held>& HeldLocks() {
    static std::map<std::string, Held> held;
    return held;
}

std::mutex& HeldLocksMutex() {
    static std::mutex mutex;
    return mutex;
}

bool SameFile(const struct stat& a, const struct stat& b) {
    return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

// Locks the file now at path; -1 with outcome set when that cannot be done.
int LockFile(const fs::path& path, RunLock::Wait wait, RunLock::Outcome& outcome) {
    for (;;) {
        const int fd =
            ::open(path.c_str(), O_RDONLY | O_CREAT | O_CLOEXEC | O_NOFOLLOW, kLockFileMode);
        if (fd < 0) {
            outcome = RunLock::Outcome::Failed;
            return -1;
        }
        // A waiting run asks again every little while rather than blocking in flock: a stop
        // signal that came just before the call would otherwise not end the wait until the
        // other run let go.
        int locked = ::flock(fd, LOCK_EX | LOCK_NB);
        while (locked != 0 && (errno == EWOULDBLOCK || errno == EINTR) &&
               wait == RunLock::Wait::Yes && !Interruption::requested()) {
            std::this_thread::sleep_for(kRetryInterval);
            locked = ::flock(fd, LOCK_EX | LOCK_NB);
        }
        if (locked != 0) {
            const int error = errno;
            ::close(fd);
            outcome = error == EWOULDBLOCK || error == EINTR ? RunLock::Outcome::Busy
                                                             : RunLock::Outcome::Failed;
            return -1;
        }
        // The holder before us may have removed the file as it let go: then the lock is on a
        // file nobody else will look at, and the one now at path is the one to lock.
        struct stat mine {};
        struct stat there {};
        if (::fstat(fd, &mine) == 0 && ::lstat(path.c_str(), &there) == 0 &&
            SameFile(mine, there)) {
            outcome = RunLock::Outcome::Held;
            return fd;
        }
        ::close(fd);
    }
}

}  // namespace

RunLock::RunLock(RunLock&& other) noexcept : file_(std::exchange(other.file_, {})) {}

RunLock& RunLock::operator=(RunLock&& other) noexcept {
    if (this != &other) {
        release();
        file_ = std::exchange(other.file_, {});
    }
    return *this;
}

RunLock::~RunLock() {
    release();
}

RunLock RunLock::Acquire(const fs::path& lockFile, Wait wait, Outcome& outcome) {
    const fs::path path = fs::absolute(lockFile).lexically_normal();
    const std::string key = path.string();
    {
        std::lock_guard guard(HeldLocksMutex());
        auto it = HeldLocks().find(key);
        if (it != HeldLocks().end() && it->second.owner != ::getpid()) {
            ::close(it->second.fd);
            HeldLocks().erase(it);
        } else if (it != HeldLocks().end()) {
            ++it->second.users;
            outcome = Outcome::Held;
            return RunLock(path);
        }
    }
    const int fd = LockFile(path, wait, outcome);
    if (fd < 0) return RunLock();
    std::lock_guard guard(HeldLocksMutex());
    HeldLocks()[key] = Held{fd, 1, ::getpid()};
    return RunLock(path);
}

void RunLock::release() {
    if (file_.empty()) return;
    std::lock_guard guard(HeldLocksMutex());
    auto it = HeldLocks().find(file_.string());
    if (it != HeldLocks().end() && --it->second.users == 0) {
        // Removed while still locked, so that nobody can lock this file after we let go.
        ::unlink(file_.c_str());
        ::close(it->second.fd);
        HeldLocks().erase(it);
    }
    file_.clear();
}

fs::path RunLock::ForPacket(const fs::path& archive) {
    return archive.parent_path() /
           (std::string(kScratchPrefix) + archive.filename().string() + std::string(kLockSuffix));
}

fs::path RunLock::ForProgramFolder(const fs::path& folder) {
    return folder / (std::string(kScratchPrefix) + std::string(kProgramFolderLock) +
                     std::string(kLockSuffix));
}

}  // namespace velmora
