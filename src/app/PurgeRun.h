// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// One press of the Purge button: ask the number of days, drop every message that old or
// older (but what the user's options keep) from the destination packet, save the dropped mail
// in the archive packet when asked, rebuild the destination and report.

#include <cstdint>
#include <optional>
#include <string>

#include "app/Session.h"
#include "app/Texts.h"
#include "base/Status.h"
#include "staging/WorkAreas.h"

namespace velmora {

enum class PurgeRunOutcome { Rebuilt, Declined, Stopped };

// What the purge finds of the staged destination before it changes anything.
struct PurgeDestination {
    std::optional<Text> refusal;    // why the purge cannot go on; nothing when it can
    Status failure = Status::Ok();  // the technical side of the refusal, if it has one
    std::int64_t messageCount = 0;  // the messages the packet holds, when it can go on
};

// The checks of the destination work area that the purge and its dry run share: a packet
// there, its four files, and members that the purge can work on.
PurgeDestination CheckPurgeDestination(const WorkAreas& areas, const std::string& packetId);

// The options come from session.settings.purge. daysAnswer is the days as the user typed them
// when the front end has already asked (the window's Purge dialog); without it the input box
// asks.
PurgeRunOutcome RunPurge(Session& session, std::optional<std::string> daysAnswer = std::nullopt);

}  // namespace velmora
