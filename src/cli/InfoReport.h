// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The two forms of `velmora-cli info`: a table for people, one JSON document for scripts.

#include <chrono>
#include <filesystem>
#include <iosfwd>
#include <vector>

#include "app/Language.h"
#include "app/HeldSourcesRun.h"
#include "app/PacketInfoReader.h"
#include "base/Status.h"

namespace velmora {

// The header's names and host address, the areas with their counts, the total, the members;
// then the merged sources held for the packet, when there are any.
void WriteInfoText(std::ostream& out, const PacketInfoReader& packet,
                   const std::vector<HeldSourceEntry>& held, const Language& language);
// Where the messages' texts are read from for `info --json --text`: the archive, unpacked into
// the scratch folder.
struct InfoTexts {
    std::filesystem::path archive;
    std::filesystem::path scratch;
};

// The same and one entry per message, with the reader's flags and, when texts are given, the
// message's text in UTF-8. Writes nothing when the .fti cannot be read through; fails then,
// and also should the .fti fail on the second reading (the document is then cut).
// today: what a two-digit year in a message's date is counted from. The held sources are an
// array of their own ("held"), empty when there are none.
Status WriteInfoJson(std::ostream& out, const PacketInfoReader& packet,
                     std::chrono::year_month_day today, const InfoTexts* texts = nullptr,
                     const std::vector<HeldSourceEntry>& held = {});

}  // namespace velmora
