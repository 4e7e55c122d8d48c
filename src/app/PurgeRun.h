// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// One Purge: drop every message the given number of days old or older (but what the options
// keep) from the destination packet, save the dropped mail in the archive packet when asked,
// rebuild the destination and report.

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "app/Language.h"
#include "app/FrontEnd.h"
#include "app/Texts.h"
#include "base/Status.h"
#include "purge/PurgePreview.h"
#include "staging/WorkAreas.h"

namespace velmora {

enum class PurgeRunOutcome { Rebuilt, Declined, Stopped };

struct PurgeRequest {
    std::filesystem::path programFolder;  // where the work areas lie
    Language language;                 // of the texts told
    std::filesystem::path destination;    // the destination archive; empty when none is chosen
    double keepDays = 0;                  // as the user gave them; 0 or less changes nothing
    std::chrono::year_month_day today;    // the date ages are counted to
    bool keepMarked = false;              // keep what the reader marked
    bool keepUnread = false;              // keep what the reader has not read
    std::optional<std::filesystem::path> saveDroppedIn;  // the archive packet, when asked for
    std::filesystem::path stateFolder = {};  // where what outlives the run is kept (Session)
    // The merged sources held for the destination (MergeRequest): looked at first.
    std::filesystem::path heldFolder{};
    int heldDays = 0;
};

struct PurgeReport {
    PurgeRunOutcome outcome = PurgeRunOutcome::Declined;
    std::int32_t kept = 0;          // messages left in the rebuilt packet
    std::int32_t dropped = 0;       // messages it lost
    std::int64_t saved = 0;         // of those, merged into the archive packet
    std::int64_t savedBefore = 0;   // of those, in the archive already: left out
    std::filesystem::path savedIn;  // that packet; empty when none was asked for or none dropped
};

// What a rebuilt Purge tells the user: kept and dropped, and where the dropped mail went.
std::string PurgeReportText(const PurgeReport& report, const Language& language);

// The days as typed into the window's dialog: its leading number, 0 when cancelled.
double KeepDaysFromAnswer(const std::optional<std::string>& answer);

// What the purge finds of the staged destination before it changes anything.
struct PurgeDestination {
    std::optional<Text> refusal;    // why the purge cannot go on; nothing when it can
    Status failure = Status::Ok();  // the technical side of the refusal, if it has one
    std::int64_t messageCount = 0;  // the messages the packet holds, when it can go on
};

// The checks of the destination work area that the purge and its dry run share: a packet
// there, its four files, and members that the purge can work on.
PurgeDestination CheckPurgeDestination(const WorkAreas& areas, const std::string& packetId);

// The same checks of the destination packet staged in the program folder's work2, and, when
// they pass, preview opened on it (its own failure in the result's failure). Given the state
// folder and the archive's path, the reader's marks in work2 are first mended as the purge
// would mend them (LastRun), so that the keep options judge them on the right messages.
PurgeDestination OpenStagedPreview(const std::filesystem::path& programFolder,
                                   const std::string& destinationPacket, PurgePreview& preview,
                                   const std::filesystem::path& stateFolder = {},
                                   const std::filesystem::path& archive = {});

PurgeReport RunPurge(const PurgeRequest& request, FrontEnd& ui);

}  // namespace velmora
