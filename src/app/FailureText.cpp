// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/FailureText.h"

#include "base/Interruption.h"

namespace velmora {

Text FailureText(const Status& failure, Text otherwise) {
    // Every file step fails once a stop signal came: the signal is what happened.
    if (!failure && Interruption::requested()) return Text::StoppedBySignal;
    switch (failure.cause()) {
        case Status::Cause::NoSpace:
            // The new archive is written beside the packet, not in the work folder; a text that
            // names the full place already stands.
            if (otherwise == Text::PackFailed) return Text::NoSpaceBesidePacket;
            if (otherwise == Text::NoSpaceBesideArchive) return otherwise;
            return Text::NoSpace;
        case Status::Cause::Bound:
            return Text::UnpackTooLarge;
        case Status::Cause::Changed:
            return Text::PacketChanged;
        case Status::Cause::Io:
        case Status::Cause::Input:
            break;
    }
    return otherwise;
}

Text StagingFailureText(DestinationStage::Outcome staged, const Status& failure, Text notAPacket) {
    switch (staged) {
        case DestinationStage::Outcome::NotWhole:
            return Text::DestinationNotWhole;
        case DestinationStage::Outcome::IoFailed:
            return FailureText(failure, Text::MemberNotWritten);
        case DestinationStage::Outcome::Staged:
        // Staged is listed only to complete the switch; callers come here after a refusal.
        case DestinationStage::Outcome::NotAPacket:
            break;
    }
    return notAPacket;
}

std::optional<Text> LackText(DestinationStage::Lack lack) {
    switch (lack) {
        case DestinationStage::Lack::NoFile:
            return Text::PacketFileMissing;
        case DestinationStage::Lack::NotAnArchive:
            return Text::NotAZipArchive;
        case DestinationStage::Lack::PacketFiles:
            return Text::NoPacketFiles;
        case DestinationStage::Lack::Nothing:
            // Leaves the switch for the empty result, so the caller adds no detail to its message.
            break;
    }
    return std::nullopt;
}

}  // namespace velmora
