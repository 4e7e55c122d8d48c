// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Takes over the files of a source packet that no step of the merge writes itself: file lists
// (NEWFILES.TXT), bulletins its header does not name, whatever else the host put in it. The
// destination's own file of a name is never replaced: a source's file of another content goes
// in beside it under a name of its own, so that deleting the source loses nothing.

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "base/Status.h"
#include "packet/InfHeader.h"

namespace velmora {

struct CarriedMember {
    std::string name;  // in the source
    std::string as;    // in the destination: the same name, or the first free of TakenName's
};

// The name a file carried beside the destination's own file of name takes, the n-th tried
// (n from 1): its stem cut so that stem, '~' and n fit eight characters, its extension kept,
// as DOS would shorten it (NEWFILES.TXT: NEWFIL~1.TXT, BLT1.TXT: BLT1~1.TXT).
std::string TakenName(std::string_view name, int n);

// What CarryOtherMembers would copy, in the source area's order: every file of the source area
// that is neither one of the packet's own (packetId + .inf, .mix, .fti, .dat, .xti,
// newfiles.bw) nor a bulletin the header names, under its own name when the destination has
// none of that name (any case); not at all when the destination's file of that name, or of one
// of its TakenName names, holds the same bytes (carried before); else under the first free
// TakenName name. Fails when a file cannot be read to be compared.
Status PlanCarry(const InfHeader& sourceHeader, const std::filesystem::path& sourceArea,
                 const std::filesystem::path& destinationArea, std::string_view packetId,
                 std::vector<CarriedMember>& plan);

// Copies what PlanCarry plans into the destination area, each file through a scratch name.
// The files copied are added to carried, when given. Fails at the first copy that fails (the
// files copied before it stay).
Status CarryOtherMembers(const InfHeader& sourceHeader, const std::filesystem::path& sourceArea,
                         const std::filesystem::path& destinationArea, std::string_view packetId,
                         std::vector<CarriedMember>* carried = nullptr);

}  // namespace velmora
