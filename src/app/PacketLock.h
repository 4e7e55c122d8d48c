// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The lock that makes an operation on a packet archive (a destination choice, a Merge, a
// Purge, a source being merged) the only one on it, across windows and command lines.

#include <filesystem>

#include "app/Session.h"
#include "base/Result.h"
#include "staging/RunLock.h"

namespace velmora {

// The lock held, or why not: Busy (another run holds it) or Failed (the lock file cannot be
// created or locked).
using PacketLockResult = Result<RunLock, RunLock::Outcome>;

// Locks the archive for the session's operation. When another run holds it, the front end
// decides whether to wait (telling `waiting`); if it gives up, the user has been told (`busy`)
// and the error is Busy. Once held, scratch archives left beside it by a run that died are
// removed.
PacketLockResult LockPacket(Session& s, const std::filesystem::path& archive,
                            Text busy = Text::PacketBusy, Text waiting = Text::WaitingForPacket);

// LockPacket for an operation that cannot go on without the lock: when it is not held, the
// user has been told why (another run, Text::PacketBusy; the lock file itself,
// Text::PacketLockFailed).
RunLock LockPacketOrSayWhy(Session& s, const std::filesystem::path& archive);

// The same without waiting and without a message.
PacketLockResult TryLockPacket(const std::filesystem::path& archive);

// The lock that keeps a program folder to one window: held, or Busy (another window holds
// it) or Failed. It does not wait.
PacketLockResult TryLockProgramFolder(const std::filesystem::path& folder);

}  // namespace velmora
