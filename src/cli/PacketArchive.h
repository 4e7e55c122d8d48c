// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// A packet archive opened for reading in place: its members as the archive lists them, and
// each member's bytes as a stream. Nothing is written to disk.

#include <zip.h>

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "cli/MemberStream.h"
#include "base/Status.h"
#include "archive/ArchiveEntries.h"

namespace velmora {

class PacketArchive {
public:
    struct Member {
        zip_uint64_t index = 0;
        std::string name;      // as stored, in UTF-8
        std::string bareName;  // the file-name part, as the archive control extracts it
        std::uint64_t size = 0;
        bool plainFile = false;  // not a folder, link or device entry
    };

    // Fails, with the archive's path and the reason, when it is missing or no ZIP archive.
    Status open(const std::filesystem::path& archive);

    // Every entry, in archive order.
    const std::vector<Member>& members() const { return members_; }
    // The plain member whose bare name equals name without regard to case; of several, the
    // first in archive order, as the archive control would extract it. nullptr when none.
    const Member* find(std::string_view name) const;
    // Opens a member for reading; a failed stream when it cannot be opened.
    MemberStream openMember(const Member& member) const;

private:
    ReadArchive archive_;
    std::vector<Member> members_;
};

}  // namespace velmora
