// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/PacketLock.h"

#include "base/Interruption.h"
#include "archive/ArchiveScratch.h"
#include "base/FileIdentity.h"

namespace fs = std::filesystem;

namespace velmora {

// A packet is locked by the file itself: reached through a link or under another spelling of
// its folder, it is the same packet and takes the same lock.

RunLock TryLockPacket(const fs::path& given, RunLock::Outcome& outcome) {
    const fs::path archive = ResolvedPacketPath(given);
    RunLock lock = RunLock::Acquire(RunLock::ForPacket(archive), RunLock::Wait::No, outcome);
    if (lock.held()) RemoveStaleArchiveScratch(archive);
    return lock;
}

RunLock LockPacket(Session& s, const fs::path& given, RunLock::Outcome& outcome) {
    const fs::path archive = ResolvedPacketPath(given);
    RunLock lock = TryLockPacket(archive, outcome);
    if (outcome == RunLock::Outcome::Busy && s.ui.waitForPacket(s.text(Text::WaitingForPacket))) {
        lock = RunLock::Acquire(RunLock::ForPacket(archive), RunLock::Wait::Yes, outcome);
        if (lock.held()) RemoveStaleArchiveScratch(archive);
    }
    if (outcome == RunLock::Outcome::Busy && !Interruption::requested()) {
        s.ui.showMessage(s.text(Text::PacketBusy));
    }
    return lock;
}

RunLock LockPacketOrSayWhy(Session& s, const fs::path& archive) {
    RunLock::Outcome outcome = RunLock::Outcome::Failed;
    RunLock lock = LockPacket(s, archive, outcome);
    if (!lock.held() && outcome == RunLock::Outcome::Failed) {
        s.ui.showMessage(s.text(Text::PacketLockFailed));
    }
    return lock;
}

}  // namespace velmora
