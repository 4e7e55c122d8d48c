// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The text that tells the user what a failed step is owed to.

#include <optional>

#include "base/Status.h"
#include "app/Texts.h"
#include "staging/DestinationStage.h"

namespace velmora {

// A stop signal, a packet changed by another program, a full file system (the work folder's,
// or the packet's folder's when packing: otherwise PackFailed) and an archive refused for
// what it would unpack to have texts of their own; any other failure takes the caller's text for
// the case (for a failure of our own side never one that blames the packet).
Text FailureText(const Status& failure, Text otherwise);

// The text for a destination archive that could not be staged (staged is not Staged):
// notAPacket for one that lacks a packet file, as the caller calls it; failure is the
// staging's own (DestinationStage::failure()).
Text StagingFailureText(DestinationStage::Outcome staged, const Status& failure, Text notAPacket);

// What a file refused as no packet lacks, told to the user beside the not-a-packet message;
// nothing when the staging did not find it lacking.
std::optional<Text> LackText(DestinationStage::Lack lack);

}  // namespace velmora
