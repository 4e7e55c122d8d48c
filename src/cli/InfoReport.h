// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The two forms of `velmora-cli info`: a table for people, one JSON document for scripts.

#include <chrono>
#include <iosfwd>

#include "app/PacketInfoReader.h"
#include "base/Status.h"

namespace velmora {

// The header's names and host address, the areas with their counts, the total, the members.
void WriteInfoText(std::ostream& out, const PacketInfoReader& packet);
// The same and one entry per message. Writes nothing when the .fti cannot be read through;
// fails then, and also should the .fti fail on the second reading (the document is then cut).
// today: what a two-digit year in a message's date is counted from.
Status WriteInfoJson(std::ostream& out, const PacketInfoReader& packet,
                     std::chrono::year_month_day today);

}  // namespace velmora
