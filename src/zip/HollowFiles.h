// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Files of a work area that hold only their length. A run that never reads a big member's
// bytes (a merge appends behind the destination's texts and needs only where they end) gets
// a sparse file of the member's length in its place; the bytes stay in the archive. The
// archive writer takes such a file's first bytes from the member, raw, and whoever must read
// them fills the file first. A file is hollow only while it is the very file that was marked
// (same inode): one put in its place is whole.
//
// The record is a hidden scratch file of the area, never packed or listed. Unlike the
// record of where members came from, it is not best effort: a hollow file without its
// record would be packed as zeros, so a file is only left hollow once the record holds it.

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/Status.h"

namespace velmora {

struct HollowFile {
    std::string file;  // name in the area
    std::uint64_t inode = 0;
    std::uint64_t size = 0;  // the file's first bytes that are hollow
    std::string archive;     // absolute path of the archive
    std::string member;      // the member's name in it, as stored
    // The member as a whole: its first `size` bytes are the hollow ones. Once the file is
    // packed with more behind them, they are the start of the new member.
    std::uint64_t memberSize = 0;
    std::uint32_t crc = 0;
};

class HollowFiles {
public:
    // Adds the file to the area's record (replacing an earlier entry of that name).
    static Status Mark(const std::filesystem::path& area, const HollowFile& file);
    // After the area was packed into archive: a hollow file packed as the member named as it
    // (memberSize bytes, crc) now stands for that member's start.
    static void Repoint(const std::filesystem::path& area, const std::string& archive,
                        const std::string& file, std::uint64_t memberSize, std::uint32_t crc);
    // After the archive the area was staged from was renamed to archive: every hollow file now
    // stands for its member there (a fill still finds it only by name, length and CRC).
    static void Moved(const std::filesystem::path& area, const std::string& archive);

    // The entry of the file (name compared without regard to case) while the file is the one
    // marked; nothing for a whole file.
    static std::optional<HollowFile> Find(const std::filesystem::path& area, std::string_view file);
    // Every file of the area still hollow.
    static std::vector<HollowFile> All(const std::filesystem::path& area);

    // Makes the file whole: its first bytes inflated from the member they stand for (which
    // is read to its end, to check it), the bytes behind them untouched. Fails as Changed when the
    // archive no longer holds that member (by name, length and CRC), as Input when the member is
    // damaged, as Io when the file cannot be written; the file is then still hollow.
    static Status Fill(const std::filesystem::path& area, const HollowFile& file);

    // The record's file in the area.
    static std::filesystem::path Path(const std::filesystem::path& area);

private:
    static std::vector<HollowFile> Load(const std::filesystem::path& area);
    static Status Save(const std::filesystem::path& area, const std::vector<HollowFile>& files);
};

}  // namespace velmora
