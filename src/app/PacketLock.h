// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The lock that makes an operation on a packet archive (a destination choice, a Merge, a
// Purge, a source being merged) the only one on it, across windows and command lines.

#include <filesystem>

#include "app/Session.h"
#include "staging/RunLock.h"

namespace velmora {

// Locks the archive for the session's operation. When another run holds it, the front end
// decides whether to wait; if it gives up, the user has been told (Text::PacketBusy) and the
// outcome is Busy. Once held, scratch archives left beside it by a run that died are removed.
RunLock LockPacket(Session& s, const std::filesystem::path& archive, RunLock::Outcome& outcome);

// LockPacket for an operation that cannot go on without the lock: when it is not held, the
// user has been told why (another run, Text::PacketBusy; the lock file itself,
// Text::PacketLockFailed).
RunLock LockPacketOrSayWhy(Session& s, const std::filesystem::path& archive);

// The same without waiting and without a message.
RunLock TryLockPacket(const std::filesystem::path& archive, RunLock::Outcome& outcome);

}  // namespace velmora
