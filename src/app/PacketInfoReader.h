// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Reads what `velmora-cli info` shows straight from a packet archive: the .inf and the .mix
// record by record, and on request the .fti, one record at a time. The .dat is never read:
// the .fti gives the text lengths.

#include <filesystem>
#include <functional>
#include <string>

#include "zip/ArchiveReader.h"
#include "base/Status.h"
#include "packet/PacketInfo.h"

namespace velmora {

class PacketInfoReader {
public:
    // Opens the archive, finds the packet's members and reads the .inf and the .mix. The
    // packet id is the archive's name before its first dot, as merge, purge and `check` take
    // it: members under another name are not the packet's. Fails when the archive cannot be
    // read, or its .inf or .mix is missing, too short or damaged.
    Status read(const std::filesystem::path& archive);

    const std::string& packetId() const { return packetId_; }
    const PacketInfo& info() const { return info_; }
    const ArchiveReader& archive() const { return archive_; }

    // Reads the .fti through once, so that a missing or damaged index is known before
    // anything is written from it.
    Status verifyIndex() const;
    // Hands over each message the .mix announces, in .fti order, with its area. An .fti
    // shorter than announced ends the list early (`check` reports that).
    Status forEachMessage(const std::function<void(const MessageSummary&)>& visit) const;

private:
    const ArchiveReader::Member* member(const char* extension) const;
    Status readInf(const ArchiveReader::Member& inf);
    Status readMix(const ArchiveReader::Member& mix);
    Status missing(const char* extension) const;

    ArchiveReader archive_;
    std::string packetId_;
    PacketInfo info_;
};

}  // namespace velmora
