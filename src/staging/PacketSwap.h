// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// How a new archive takes the destination packet's place with other programs about: a reader
// that repacks the packet (zip -jk PACKET NAME.XTI as it quits) reads the packet as it is and
// renames its copy over it later, so a packet held open at the swap is one that may come back
// as it was, with whatever the run put in it gone.
//
// Before the swap nobody else may hold the packet open (the other processes' descriptors as
// /proc shows them, and a write lease for what it does not show): while one does, the run
// waits or gives up (InUse), as the caller's front end decides. The swap itself is an
// exchange: the new archive goes in and what was there comes back, to be compared with the
// stamp the run took; a file that is not the packet staged, or one that was opened meanwhile,
// is exchanged back. Where the file system cannot exchange, the packet is checked and
// renamed over, as closely after each other as can be.

#include <filesystem>
#include <functional>
#include <optional>

#include "zip/ArchiveStamp.h"
#include "base/FileIdentity.h"
#include "base/Status.h"

namespace velmora {

class PacketSwap {
public:
    // Asked the first time another program is found holding the packet open: true to wait
    // until it lets go, false to give up.
    using WaitForOthers = std::function<bool(const std::filesystem::path& packet)>;

    explicit PacketSwap(WaitForOthers wait) : wait_(std::move(wait)) {}

    // allowed with this swap as its placement (ArchiveInPlace::placedBy). The swap must
    // outlive the pack it is given to.
    ArchiveInPlace placing(const ArchiveInPlace& allowed);

    // The archive this swap last put in place, as it stood then.
    const std::optional<FileState>& placed() const { return placed_; }
    // Ok while packet is still the very file this swap put there, unchanged; a Changed
    // failure once anything else is.
    Status stillPlaced(const std::filesystem::path& packet) const;

    // Run between the last look at the packet and the exchange: what another program may do
    // in that moment, for the tests.
    void setBeforeExchange(std::function<void()> hook) { beforeExchange_ = std::move(hook); }

private:
    Status place(const std::filesystem::path& newArchive, const std::filesystem::path& target,
                 const ArchiveInPlace& allowed);
    // Renames the new archive in where the file system cannot exchange.
    Status renameOver(const std::filesystem::path& newArchive, const std::filesystem::path& target,
                      const ArchiveInPlace& allowed);

    WaitForOthers wait_;
    std::function<void()> beforeExchange_;
    std::optional<FileState> placed_;
};

}  // namespace velmora
