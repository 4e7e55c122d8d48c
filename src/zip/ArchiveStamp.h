// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// What tells one archive from another put in its place, or from itself rewritten: the file
// (device and inode), its size and modification time, and a checksum of its members' names,
// sizes and CRCs. A reader that repacks a packet may set the time back; the rest still tells.

#include <sys/types.h>

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>

#include "base/Status.h"

namespace velmora {

struct ArchiveStamp {
    std::string archive;  // its absolute path
    dev_t device = 0;
    ino_t inode = 0;
    std::uint64_t size = 0;
    std::int64_t modifiedNs = 0;
    std::uint64_t members = 0;
    bool operator==(const ArchiveStamp&) const = default;
};

// The stamp of the archive as it is now; nothing when it is not there or cannot be read.
std::optional<ArchiveStamp> TakeArchiveStamp(const std::filesystem::path& archive);

// What a new archive may replace. Anything: no check. Otherwise exactly the archive stamped
// (or no archive at all, when none was there): whatever else is found in its place was put
// there by another program, and is not to be overwritten.
class ArchiveInPlace {
public:
    static ArchiveInPlace Anything() { return ArchiveInPlace(false, std::nullopt); }
    static ArchiveInPlace Exactly(std::optional<ArchiveStamp> stamp) {
        return ArchiveInPlace(true, std::move(stamp));
    }

    // Ok when archive is still what may be replaced; a Changed failure when it is not.
    Status check(const std::filesystem::path& archive) const;

private:
    ArchiveInPlace(bool checked, std::optional<ArchiveStamp> stamp)
        : checked_(checked), stamp_(std::move(stamp)) {}

    bool checked_;
    std::optional<ArchiveStamp> stamp_;
};

}  // namespace velmora
