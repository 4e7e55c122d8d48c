// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// What a purge's confirmation puts at stake: how many of the packet's messages it would drop,
// and from which areas, counted by the purge's own rule (the dry run's) on the staged packet.

#include <chrono>
#include <filesystem>
#include <string>

#include "app/Question.h"
#include "base/Status.h"
#include "purge/KeepRule.h"

namespace velmora {

// Fills the question's count (total, going, goingFrom, counted) from packetId's files in folder.
// Fails, leaving it uncounted, when the packet cannot be walked as the purge walks it.
Status TallyPurge(const std::filesystem::path& folder, const std::string& packetId,
                  std::chrono::year_month_day today, KeepOptions keep, Question& question);

}  // namespace velmora
