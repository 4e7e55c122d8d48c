// SPDX-License-Identifier: GPL-3.0-or-later
#include "staging/PacketSwap.h"

#include <cerrno>
#include <chrono>
#include <string>
#include <system_error>
#include <thread>

#include "base/AreaFiles.h"
#include "base/FileHolders.h"
#include "base/Interruption.h"
#include "base/WriteLease.h"

namespace fs = std::filesystem;

namespace velmora {
namespace {

constexpr std::chrono::milliseconds kLookAgain{50};  // how often a waiting run looks again

// Whether another program has the file open now. A write lease is granted only while no other
// descriptor is open on the file, whoever's, so once held it answers alone (and is kept
// across the swap, to tell of any open that comes after). Refused while one of ours is open
// too, or not given at all (not our file, a file system without leases), it leaves the
// answer to /proc, for the processes it shows us (a look at every process's descriptors,
// tens of milliseconds on a busy machine).
bool HeldElsewhere(const fs::path& file, const FileIdentity& identity, WriteLease& lease) {
    WriteLease::Outcome outcome = WriteLease::Outcome::Unavailable;
    lease = WriteLease::Take(file, outcome);
    if (outcome == WriteLease::Outcome::Held) return false;
    if (outcome == WriteLease::Outcome::OpenElsewhere && OwnDescriptorsOn(identity) == 0)
        return true;
    return !OtherProcessesHolding(identity).empty();
}

Status InUse(const fs::path& target) {
    return Status::InUse(target.string() + " is open in another program");
}

// Moves file beside target under a free name of its own; the name it got (file, when none).
fs::path KeepAside(const fs::path& file, const fs::path& target) {
    for (int n = 0; n < 100; ++n) {
        const fs::path kept =
            target.string() + ".velmora-kept" + (n == 0 ? std::string() : "-" + std::to_string(n));
        std::error_code ec;
        if (RenameIfFree(file, kept, ec)) return kept;
        if (ec.value() != EEXIST) break;
    }
    return file;
}

bool CannotExchange(const std::error_code& ec) {
    return ec.value() == EINVAL || ec.value() == ENOSYS || ec.value() == EOPNOTSUPP;
}

}  // namespace

ArchiveInPlace PacketSwap::placing(const ArchiveInPlace& allowed) {
    return allowed.placedBy(
        [this](const fs::path& newArchive, const fs::path& target, const ArchiveInPlace& inPlace) {
            return place(newArchive, target, inPlace);
        });
}

Status PacketSwap::stillPlaced(const fs::path& packet) const {
    const auto now = StateOf(packet);
    if (placed_ && now && *now == *placed_) return Status::Ok();
    return Status::Changed(packet.string() + " was replaced by another program after this run " +
                           "wrote it");
}

Status PacketSwap::place(const fs::path& newArchive, const fs::path& target,
                         const ArchiveInPlace& allowed) {
    placed_.reset();
    const auto ours = StateOf(newArchive);
    if (!ours) return Status::IoFail("cannot read " + newArchive.string());
    bool asked = false;
    for (;;) {
        if (Status same = allowed.check(target); !same) return same;
        const auto there = IdentityOf(target);
        if (!there) {
            // No packet was there, and none may have come meanwhile.
            std::error_code ec;
            if (RenameIfFree(newArchive, target, ec)) {
                placed_ = ours;
                return Status::Ok();
            }
            if (ec.value() == EEXIST)
                return Status::Changed(target.string() + " appeared while this run worked on it");
            if (!CannotExchange(ec)) {
                return Status::IoFail(
                    "cannot rename " + newArchive.string() + " to " + target.string(), ec.value());
            }
            return renameOver(newArchive, target, allowed);
        }
        WriteLease lease;
        if (HeldElsewhere(target, *there, lease)) {
            lease.release();
            if (!asked) {
                asked = true;
                if (!wait_ || !wait_(target)) return InUse(target);
            }
            if (Interruption::requested()) return InUse(target);
            std::this_thread::sleep_for(kLookAgain);
            continue;
        }
        if (beforeExchange_) beforeExchange_();
        std::error_code ec;
        if (!ExchangeFiles(newArchive, target, ec)) {
            lease.release();
            if (CannotExchange(ec)) return renameOver(newArchive, target, allowed);
            if (ec.value() == ENOENT) continue;  // the packet went meanwhile: looked at again
            return Status::IoFail(
                "cannot exchange " + newArchive.string() + " with " + target.string(), ec.value());
        }
        // Ours is in place: a stop asked from here on would leave less done than finishing.
        // Should it have to be put back, stop signals are heeded again.
        Interruption::IgnoreRequests();
        // An open of the old packet that came after the last look waits on the lease: it
        // would read the packet as it was and may put it back over ours.
        const bool leased = lease.held();
        const bool opened = lease.broken();
        lease.release();
        // What came back must be the packet staged, and nobody may have it open.
        const Status handedBack = allowed.check(newArchive);
        const bool held = opened || (!leased && !OtherProcessesHolding(*there).empty());
        if (handedBack && !held) {
            placed_ = ours;
            return Status::Ok();
        }
        Interruption::AcceptRequests();
        // Put back, if what is in place is still ours.
        const auto inPlace = StateOf(target);
        if (!inPlace || !(inPlace->identity == ours->identity) ||
            !ExchangeFiles(newArchive, target, ec)) {
            if (handedBack) {
                // The packet staged, read by another program as it was replaced: it was
                // superseded, by our archive or by that program's.
                return Status::Changed(target.string() + " was opened by another program as " +
                                       "this run replaced it");
            }
            // Another program's file, which it had put in place just before ours: kept under
            // a name of its own rather than thrown away with the scratch.
            const fs::path kept = KeepAside(newArchive, target);
            return Status::Changed(target.string() + " was replaced by another program as " +
                                   "this run put its archive in place; what it had put there " +
                                   "is kept as " + kept.string());
        }
        if (!handedBack) return handedBack;
        // Opened by another program at the swap: waited for as one found before it.
        if (!asked) {
            asked = true;
            if (!wait_ || !wait_(target)) return InUse(target);
        }
        if (Interruption::requested()) return InUse(target);
    }
}

Status PacketSwap::renameOver(const fs::path& newArchive, const fs::path& target,
                              const ArchiveInPlace& allowed) {
    if (Status same = allowed.check(target); !same) return same;
    const auto ours = StateOf(newArchive);
    std::error_code ec;
    if (!RenameFile(newArchive, target, ec)) {
        return Status::IoFail("cannot rename " + newArchive.string() + " to " + target.string(),
                              ec.value());
    }
    placed_ = ours;
    return Status::Ok();
}

}  // namespace velmora
