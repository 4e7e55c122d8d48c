// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The merged packet information file: the source's header, then the areas of both packets.

#include <filesystem>

#include "packet/InfHeader.h"
#include "base/Status.h"

namespace velmora {

// Writes outputInf: the source's header as read (reservedTail zeroed), then every area record of
// the two lists in area order, an area both hold written once, from the source. Lists that are not
// both in area order are merged by area identity instead (AreaPlan). The destination's header is
// dropped. Hands back the source header through sourceHeader. A partial record at the end
// of an input ends its list; a failed read or write fails the whole step.
Status MergeAreaLists(const std::filesystem::path& sourceInf,
                      const std::filesystem::path& destinationInf,
                      const std::filesystem::path& outputInf, InfHeader& sourceHeader);

}  // namespace velmora
