// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// What a run on a destination does first with the sources held for it (HeldSources): each
// is merged as a source is, by a run of its own. One whose every message is in the packet
// already is released (deleted for good); one whose mail is missing (a reader put the packet
// back as it was, a backup was restored) is merged again, said to the user, and held anew.

#include <filesystem>
#include <string>

#include "app/FrontEnd.h"
#include "staging/HollowTexts.h"

namespace velmora {

struct HeldSettlement {
    std::filesystem::path programFolder;
    std::string language;
    std::filesystem::path destination;
    HollowTexts hollowTexts = HollowTexts::None;
    std::filesystem::path heldFolder;  // empty: nothing is held
    int heldDays = 0;                  // a source shown kept is released once held this long
};

struct HeldSettled {
    int released = 0;
    int mergedAgain = 0;
    int kept = 0;  // still held: not yet shown kept, not held long enough, or refused
};

HeldSettled SettleHeldSources(const HeldSettlement& settlement, FrontEnd& ui);

}  // namespace velmora
