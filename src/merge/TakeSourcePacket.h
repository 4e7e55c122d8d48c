// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Unpacks a source packet for a Merge pass: its own members, the bulletins its header names
// and every other file the host put in it (file lists, bulletins it does not name), so that
// nothing of it is lost when it is deleted once merged. Reply files, and the reader's own
// file of read marks, are never mail to merge: they stay in the archive, and keep it.

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "base/Status.h"
#include "staging/WorkAreas.h"

namespace velmora {

// True for a member no merge carries into the destination: replies on their way to the host
// (.new, .upl, .msg, .olc, .pdq, .upi, .net, .req) and the reader's one-byte-a-message marks
// (packetId.red), which describe the source's messages only.
bool IsLeftInSource(std::string_view name, std::string_view packetId);

struct SourceTaken {
    // The worst of the extractions (our own side's failure or a refused archive before a
    // damaged member); a member that is missing is left to the check that follows.
    Status status = Status::Ok();
    // The first member that did not come out whole, and why in a few words (see
    // ArchiveReader::whyUnreadable); empty when every member came out.
    std::string unreadable;
    std::string why;
    // The members left in the archive (IsLeftInSource), as the archive names them.
    std::vector<std::string> leftInSource;
};

// Extracts from archive into area (emptied by the caller) packetId's .inf, .mix, .fti, .dat,
// .xti and newfiles.bw, then every other member but those IsLeftInSource names (a bulletin the
// header names is taken whatever its name).
SourceTaken TakeSourcePacket(WorkAreas& areas, const std::filesystem::path& archive,
                             const std::filesystem::path& area, const std::string& packetId);

}  // namespace velmora
