// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// One Merge: the given source packets, in order, merged into the destination packet, which is
// then rebuilt. The request holds everything the run needs; the report tells what became of
// each source.

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "app/Language.h"
#include "app/FrontEnd.h"
#include "app/Texts.h"
#include "base/Status.h"

namespace velmora {

struct MergeRequest {
    std::filesystem::path programFolder;  // where the work areas lie
    Language language;                 // of the texts told
    std::filesystem::path destination;    // the destination archive; empty when none is chosen
    // The sources in order: names of files in the destination's folder, or paths.
    std::vector<std::string> sources;
    std::filesystem::path stateFolder = {};  // where what outlives the run is kept (Session)
    // Where merged sources whose deletion was agreed to wait until a later run has shown
    // their mail kept (HeldSources, one folder per destination); empty: deleted at once.
    std::filesystem::path heldFolder{};
    // A held source shown kept is released (deleted for good) once held this many days.
    int heldDays = 0;
    // The sources are the destination's held ones, looked at before the run's own work:
    // nothing is asked, none is deleted or held; the caller settles them by the report.
    bool heldOnly = false;
    // Every pass made in the work areas, but the packet not rebuilt, nothing asked and no
    // source deleted: the report tells what the run would do (all but a deletion that fails).
    bool dryRun = false;
};

// Rebuilt: every source merged (one given twice is merged once). RebuiltWithRefusals: the
// destination was rebuilt, but one or more sources were refused or a merged one could not be
// deleted. NothingMerged: no pass merged, nothing changed. Stopped: the run stopped on a
// message, nothing changed.
enum class MergeRunOutcome { Rebuilt, RebuiltWithRefusals, NothingMerged, Stopped };

struct MergeSourceReport {
    enum class Outcome {
        NotReached,     // the run ended before it
        Merged,         // merged in this run
        AlreadyMerged,  // every message in the destination already: passed over, counts as merged
        Refused,        // not merged: refusal says why (the run may have stopped on it)
        GivenTwice,     // the same file as a source before it
    };
    enum class Deletion {
        Kept,                // not asked to, or not merged
        Deleted,             // gone; otherNames lists names that still lead to the file
        Failed,              // could not be deleted: failure says why
        ChangedSinceMerged,  // another file in its place since it was merged: kept
        HoldsUncarried,      // it holds files no merge carries (replies): kept, leftInSource
    };

    std::string entry;
    Outcome outcome = Outcome::NotReached;
    // Merged or passed over: its messages the destination held already, which were left out
    // (their reader flags and marks added to the destination's copies), and per area of its
    // .mix (in its order) the messages added and left out.
    std::int64_t leftOut = 0;
    struct Area {
        std::string number;
        std::int64_t added = 0;
        std::int64_t leftOut = 0;
    };
    std::vector<Area> areas;
    std::optional<Text> refusal;
    Status why = Status::Ok();
    Deletion deletion = Deletion::Kept;
    Status deletionFailure = Status::Ok();
    std::string otherNames;
    std::vector<std::string> leftInSource;  // its files no merge carries (TakeSourcePacket)
};

struct MergeReport {
    MergeRunOutcome outcome = MergeRunOutcome::NothingMerged;
    std::vector<MergeSourceReport> sources;  // as in the request, in its order
    std::int32_t messageCount = 0;           // messages in the rebuilt packet
    bool sourcesDeleted = false;             // the deletion of the merged sources was agreed to
};

MergeReport RunMerge(const MergeRequest& request, FrontEnd& ui);

// The sources a list of them keeps selected after the run (their indexes in the request):
// those merged, passed over or not reached, still to be merged or deleted; none once the
// merged ones were deleted, as the list is then read anew.
std::vector<std::size_t> SourcesLeftSelected(const MergeReport& report);

}  // namespace velmora
