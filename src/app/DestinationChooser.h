// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The destination chooser's OK: unpack the chosen file into work2, check it, offer the
// rename to PacketPrefix + "999", and make it the destination packet.

#include <chrono>
#include <filesystem>
#include <string>

#include "app/Language.h"
#include "app/FrontEnd.h"

namespace velmora {

struct DestinationRequest {
    std::filesystem::path programFolder;  // where the work areas lie
    Language language;                 // of the texts told
    std::filesystem::path folder;         // the work directory
    std::string chosen;                   // the chosen file's name; empty when none is chosen
    bool offerRename = true;              // false: the packet is staged as it is (the command line)
    std::chrono::year_month_day today{};  // for what a replace puts at stake; unset: the clock's
};

struct DestinationReport {
    bool accepted = false;  // the packet is staged and is the destination now
    std::string name;       // its name: the chosen one, or the new one it was given
};

// The chooser window has already hidden itself. Every way out leaves the busy state; the
// caller makes an accepted packet the destination and shows it.
DestinationReport ConfirmDestination(const DestinationRequest& request, FrontEnd& ui);

// What the chooser's load does before the window shows: clear the scratch work areas.
void PrepareDestinationChooser(const std::filesystem::path& programFolder);

}  // namespace velmora
