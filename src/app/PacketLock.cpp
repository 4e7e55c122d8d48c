// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/PacketLock.h"

#include <cerrno>

#include "zip/ArchiveScratch.h"
#include "base/FileIdentity.h"
#include "base/Interruption.h"

namespace fs = std::filesystem;

namespace velmora {

// A packet is locked by the file itself: reached through a link or under another spelling of
// its folder, it is the same packet and takes the same lock.

namespace {

// Takes the lock that keeps a packet to one run, and clears leftovers once it is held. Callers
// resolve the path first, so that one packet reached by two paths leads to one lock. LockPacket
// tries at once, and waits only if the front end agrees.
PacketLockResult Lock(const fs::path& archive, RunLock::Wait wait) {
    RunLock::Outcome outcome = RunLock::Outcome::Failed;
    RunLock lock = RunLock::Acquire(RunLock::ForPacket(archive), wait, outcome);
    // The error never reads Held when no lock is held.
    if (!lock.held()) return outcome == RunLock::Outcome::Held ? RunLock::Outcome::Failed : outcome;
    // Only under the lock: before that, the scratch could belong to a run still at work.
    RemoveStaleArchiveScratch(archive);
    return lock;
}

}  // namespace

PacketLockResult TryLockPacket(const fs::path& given) {
    return Lock(ResolvedPacketPath(given), RunLock::Wait::No);
}

PacketLockResult LockPacket(Session& s, const fs::path& given, Text busyText, Text waiting) {
    const fs::path archive = ResolvedPacketPath(given);
    PacketLockResult lock = Lock(archive, RunLock::Wait::No);
    const auto busy = [&lock] { return !lock && lock.error() == RunLock::Outcome::Busy; };
    if (busy() && s.ui.waitForPacket(archive, waiting)) {
        lock = Lock(archive, RunLock::Wait::Yes);
    }
    if (busy() && !Interruption::requested()) s.ui.notice({busyText, archive.filename().string()});
    return lock;
}

RunLock LockPacketOrSayWhy(Session& s, const fs::path& archive) {
    errno = 0;
    PacketLockResult lock = LockPacket(s, archive);
    if (lock) return std::move(lock).value();
    if (lock.error() == RunLock::Outcome::Failed) {
        // The system's words for it, behind the message: what a user can look into.
        const int error = errno;
        const std::string file = RunLock::ForPacket(ResolvedPacketPath(archive)).string();
        s.ui.notice({Text::PacketLockFailed, archive.filename().string(),
                     error != 0 ? Status::IoFail("cannot lock " + file, error)
                                : Status::IoFail("cannot lock " + file)});
    }
    return RunLock();
}

PacketLockResult TryLockProgramFolder(const std::filesystem::path& folder) {
    RunLock::Outcome outcome = RunLock::Outcome::Failed;
    RunLock lock = RunLock::Acquire(RunLock::ForProgramFolder(folder), RunLock::Wait::No, outcome);
    if (!lock.held()) return outcome == RunLock::Outcome::Held ? RunLock::Outcome::Failed : outcome;
    return lock;
}

}  // namespace velmora
