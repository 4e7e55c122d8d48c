// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// One Merge pass: the source packet in work1 joined into the destination packet in work2, the
// results written into work3 (the caller installs them into work2).

#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "base/Status.h"
#include "base/TransferBuffer.h"
#include "merge/CarryOtherMembers.h"
#include "merge/SourceOverlap.h"

namespace velmora {

// What the pass tells the driver as it goes; any of them may be empty.
struct MergePassHooks {
    // After the count: the driver sets the gauge (value 0, maximum count / 5).
    std::function<void(std::int32_t messageCount)> counted;
    // Before the index merge: the driver shows "Merging in progress...".
    std::function<void()> indexMergeStarting;
    // After every 15th message of one side of one area: gauge up by 3, then yield.
    std::function<void()> everyFifteen;
    // After the texts are appended: gauge to its maximum, then yield.
    std::function<void()> textsAppended;
};

enum class MergePassOutcome { Merged, SourceInvalid, DestinationInvalid, SourceTooLarge, Failed };

struct MergePassResult {
    MergePassOutcome outcome;
    std::int32_t messageCount = 0;  // messages of the merged packet (Merged only)
    // Why the pass did not merge: the packet's fault (Input) for the refusals; for Failed, a
    // read or write of ours (Io, or NoSpace when our file system is full).
    Status status = Status::Ok();
    // The source's other files copied into work2 (CarryOtherMembers).
    std::vector<CarriedMember> carried;
};

// Merges the source packet in sourceArea (work1) into the destination packet in destinationArea
// (work2), writing the merged .inf, .mix, .fti, .xti and newfiles.bw into outputArea (work3, which
// exists and is empty) under the case of the destination's members. Members are packetId + ext,
// found without regard to case.
// Both packets are checked and the merge's counts and lengths tested before anything is written:
// a damaged source gives SourceInvalid, a damaged destination DestinationInvalid, a merge that
// cannot be written SourceTooLarge, each with work2 untouched. Then the area lists, the count, the
// indexes, the in-place .dat append, the new-files lists and, last, the reader files and the
// source's other files (CarryOtherMembers) copied into work2. A failed read or write gives Failed with work2's .dat cut back to its length before the
// pass. The caller installs outputArea's files into work2. The .dat has then already grown: a
// caller whose install fails cannot undo the pass from outputArea and must restore work2 whole (the
// merge driver stages it afresh from the unchanged archive).
// The source's messages that overlap finds in the destination already (SourceAlreadyMerged) are
// left out, index records, pairs and texts; their flags and marks join the destination's copy.
MergePassResult RunMergePass(const std::filesystem::path& sourceArea,
                             const std::filesystem::path& destinationArea,
                             const std::filesystem::path& outputArea, const std::string& packetId,
                             TransferBuffer& buffer, const MergePassHooks& hooks,
                             const SourceOverlap& overlap = {});

}  // namespace velmora
