// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Unpacks of a source packet only what a Merge pass uses: its own members and the bulletins
// its header names. Anything else the archive carries is never unpacked.

#include <filesystem>
#include <string>

#include "base/Status.h"
#include "staging/WorkAreas.h"

namespace velmora {

// Extracts from archive into area (emptied by the caller) packetId's .inf, .mix, .fti, .dat,
// .xti and newfiles.bw, then the reader files that the extracted .inf names. The status is
// the worst of the two extractions (our own side's failure or a refused archive before a
// damaged member); a member that is missing is left to the check that follows.
Status TakeSourcePacket(WorkAreas& areas, const std::filesystem::path& archive,
                        const std::filesystem::path& area, const std::string& packetId);

}  // namespace velmora
