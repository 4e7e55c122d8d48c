// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/PacketLock.h"

#include "packet/Interruption.h"
#include "staging/ArchiveScratch.h"

namespace fs = std::filesystem;

namespace velmora {

RunLock TryLockPacket(const fs::path& archive, RunLock::Outcome& outcome) {
    RunLock lock = RunLock::Acquire(RunLock::ForPacket(archive), RunLock::Wait::No, outcome);
    if (lock.held()) RemoveStaleArchiveScratch(archive);
    return lock;
}

RunLock LockPacket(Session& s, const fs::path& archive, RunLock::Outcome& outcome) {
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
