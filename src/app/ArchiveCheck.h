// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// A packet archive judged as merge and purge judge a packet before they write: unpacked as
// they unpack it, its members taken under the archive's own name. What `check` prints.

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "base/Status.h"
#include "packet/PacketCheck.h"

namespace velmora {

struct ArchiveCheck {
    enum class Outcome {
        Judged,       // faults holds what was found; none when the packet is sound
        CannotJudge,  // our own side failed (no space, say): detail says why
        Refused,      // it would unpack to far more than any packet needs, as merge refuses it
    };
    Outcome outcome = Outcome::Judged;
    std::string detail;
    std::string packetId;  // the archive's name before its first dot
    std::vector<PacketFault> faults;
};

// Fails, with the archive's path and the reason, when it is no archive that can be read.
Status OpenableArchive(const std::filesystem::path& archive);

// Unpacks archive into folder (which need not exist) and judges it; name is the archive's
// file name as the user gave it, which gives the packet id.
ArchiveCheck CheckArchive(const std::filesystem::path& archive, std::string_view name,
                          const std::filesystem::path& folder);

}  // namespace velmora
