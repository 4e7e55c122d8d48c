// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// What the files of a work area were unpacked from. For each file it keeps the file's size,
// inode and modification time as they were when it was written, and the archive members
// whose contents it holds, one after another (one member for an unpacked file; the
// destination's and each source's texts for a merged .dat). While a file is as it was
// recorded, the archive writer can take its compressed bytes from those members instead of
// deflating it again.
//
// The record is a hidden scratch file of the area, so it is never packed, listed or taken for
// a packet file. Keeping it is best effort: a record that cannot be written or read only
// costs speed, never correctness, and it never counts as a failure of the run.

#include <cstdint>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "deflate/DeflateJoint.h"

namespace velmora {

struct ArchivedPiece {
    std::string archive;  // path of the archive
    std::string member;   // the member's name in it, as stored
    std::uint64_t size = 0;
    std::uint32_t crc = 0;
    // Written by our own writer, so its deflate stream ends with kClosingBlock at the join
    // point. Never set for what another packer wrote, whatever its last bytes.
    bool ours = false;
    // Where its deflate stream can be joined, as found when it was unpacked.
    std::optional<JoinPoint> join;
    // The archive file's size, inode and modification time when the piece was recorded: ours
    // and join are trusted only while the archive is still that file, unchanged.
    std::uint64_t archiveSize = 0;
    std::uint64_t archiveInode = 0;
    std::int64_t archiveModifiedNs = 0;

    // Takes the archive's identity now (left zero when it cannot be read).
    void stampArchive();
    // True when the archive is still the file it was when stampArchive ran.
    bool archiveUnchanged() const;
};

struct FileOrigin {
    std::string file;  // name in the area
    std::uint64_t size = 0;
    std::uint64_t inode = 0;
    std::int64_t modifiedNs = 0;
    std::vector<ArchivedPiece> pieces;  // what the file holds, in order
};

class MemberManifest {
public:
    // The record of the file (name compared without regard to case) when the file is still
    // exactly as it was recorded.
    static std::optional<FileOrigin> Current(const std::filesystem::path& area,
                                             std::string_view file);

    // The file's identity now (size, inode, modification time), without pieces.
    static std::optional<FileOrigin> Identify(const std::filesystem::path& file);

    // Records that each file of the area holds exactly its pieces, as long as it still has the
    // identity given. Earlier records of those files are replaced; records of files that
    // changed since are dropped.
    static void Record(const std::filesystem::path& area, std::vector<FileOrigin> origins);

    // Records that file, whose record was `before`, has had the file recorded as `appended`
    // (in another area) written behind its last byte; nothing is recorded unless the sizes
    // add up.
    static void RecordAppended(const std::filesystem::path& area, const FileOrigin& before,
                               const FileOrigin& appended);

    // Every record of the area that still holds, by exact file name: read once for work on
    // many files.
    static std::map<std::string, FileOrigin> CurrentAll(const std::filesystem::path& area);

    // The record's file name in the area (hidden, with our scratch prefix).
    static std::filesystem::path Path(const std::filesystem::path& area);

private:
    static std::vector<FileOrigin> Load(const std::filesystem::path& area);
    static void Save(const std::filesystem::path& area, const std::vector<FileOrigin>& origins);
};

// Records the members just extracted from archive into the area, each given with its bare
// name there.
void RecordExtracted(const std::filesystem::path& area, const std::filesystem::path& archive,
                     std::vector<std::pair<std::string, ArchivedPiece>> members);

}  // namespace velmora
