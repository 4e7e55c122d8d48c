// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// What a run on a destination does first with the sources held for it (HeldSources): each
// is merged as a source is, by a run of its own. One whose every message is in the packet
// already is released (deleted for good); one whose mail is missing (a reader put the packet
// back as it was, a backup was restored) is merged again, said to the user, and held anew.

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "app/Language.h"
#include "app/FrontEnd.h"
#include "app/Session.h"

namespace velmora {

struct HeldSettlement {
    std::filesystem::path programFolder;
    Language language;
    std::filesystem::path destination;
    std::filesystem::path heldFolder;  // empty: nothing is held
    int heldDays = 0;                  // a source shown kept is released once held this long
};

struct HeldSettled {
    int released = 0;
    int mergedAgain = 0;
    int kept = 0;  // still held: not yet shown kept, not held long enough, or refused
    // The run stopped on the destination itself (busy, open elsewhere, damaged): the user
    // has been told, and the run that asked has nothing to add.
    bool stopped = false;
};

HeldSettled SettleHeldSources(const HeldSettlement& settlement, FrontEnd& ui);

// What a merge or a purge does first: the held sources of its destination settled. True when
// that stopped on the destination itself (the user was told once, and the run has nothing to
// add).
template <typename Request>
bool HeldSourcesStopped(const Request& request, FrontEnd& ui) {
    return SettleHeldSources({request.programFolder, request.language, request.destination,
                              request.heldFolder, request.heldDays},
                             ui)
        .stopped;
}

// A source held for a destination, as velmora-cli info lists it.
struct HeldSourceEntry {
    std::filesystem::path from;    // where it was merged from
    std::filesystem::path heldAs;  // the held file
    std::int64_t heldSince = 0;    // seconds since the epoch
};

// The sources held for destination, oldest first.
std::vector<HeldSourceEntry> HeldSourcesFor(const std::filesystem::path& heldFolder,
                                            const std::filesystem::path& destination);

}  // namespace velmora
