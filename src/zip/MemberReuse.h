// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Decides, for a file of the folder being packed, whether its compressed bytes can be taken
// from archives instead of deflating it again: the file must be exactly as MemberManifest
// recorded it, and each member it came from must still be there, stored or deflated, with the
// same size and CRC.
// An unchanged file is then copied as it is, with its member's date and attributes; a file
// that holds several members one after another (the merged texts) gets their deflate
// streams joined (when one of them is stored, the file is deflated afresh). Where a stream is
// cut for a join comes from the record while its archive is the file it was when recorded:
// the cut found as the member was unpacked, or, for a stream our writer wrote and that ends
// the way ours do, just before its closing block. Any other stream is followed to its end
// once, which also checks it. A member whose check still runs behind the run (TextsCheck)
// gives its cut when that check has found it, and the archive is replaced only once the
// check has found the member sound (settle).

#include <zip.h>

#include <cstdint>
#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "base/Status.h"
#include "deflate/PieceDeflate.h"
#include "zip/ArchiveEntries.h"
#include "zip/MemberManifest.h"
#include "zip/ReusedMemberSource.h"
#include "zip/TextsChecks.h"

namespace velmora {

// Merged texts of at most this many bytes are deflated afresh, whole, rather than joined: each
// join costs about a kilobyte whatever the size (three packets of 140 KB in all came out
// 1.024 x zip -6 joined, four 1.035 x; four of 300 KB 1.023 x), and zlib -6 deflates this much
// in 20 to 60 ms on one core, once a merge. No more than a piece, so that it is one stream like
// zip's.
inline constexpr std::uint64_t kDeflateAfreshBelow = std::uint64_t{1} << 20;
static_assert(kDeflateAfreshBelow == 1048576);
static_assert(kDeflateAfreshBelow <= kDeflatePieceSize);

struct ReusePlan {
    ReusedMember member;
    // The old member's system and attributes, for a member copied as it is.
    std::optional<std::pair<zip_uint8_t, zip_uint32_t>> attributes;
    // What the record of the packed member may say of its stream: it ends with our
    // kClosingBlock, or where it can be joined is known.
    bool ours = false;
    std::optional<JoinPoint> join;
};

class MemberReuse {
public:
    // folder: the folder being packed; replaced: the archive being written over, where
    // unpacked files are looked for when their recorded archive is gone.
    MemberReuse(const std::filesystem::path& folder, std::filesystem::path replaced,
                TextsChecks* checks = nullptr);

    // For a file of the folder, by its exact name. plan is left empty when the file must be
    // deflated. Fails only when a stream to be joined turns out damaged (wrong CRC or length,
    // cut short): the caller must not pack.
    Status plan(const std::string& name, std::optional<ReusePlan>& plan);

    // Waits for the checks still running on the members planned (TextsCheck): the first
    // failure, when the new archive must not take the old one's place.
    Status settle();
    // Forgets those checks once the archive they checked is replaced.
    void forgetChecks();
    // Closes the archives opened to take members from, once the new archive is written.
    void closeArchives() { archives_.clear(); }

private:
    struct Located {
        zip_t* archive = nullptr;
        zip_uint64_t index = 0;
        zip_stat_t stat{};
        bool ours = false;                  // found where we recorded writing it ourselves
        std::optional<JoinPoint> join;      // found where it was recorded, and scanned then
        std::shared_ptr<TextsCheck> check;  // still being checked, behind the run
    };

    zip_t* archive(const std::string& path);
    std::optional<Located> locate(const ArchivedPiece& piece);
    std::optional<Located> locateIn(zip_t* archive, const ArchivedPiece& piece);
    Status cutPoint(const Located& member, DeflateJoint& joint);

    std::map<std::string, FileOrigin> origins_;
    std::filesystem::path replaced_;
    TextsChecks* runChecks_;                       // the run's, where checks of members are found
    std::map<std::string, ReadArchive> archives_;  // a null entry: could not be opened
    std::vector<std::shared_ptr<TextsCheck>> checks_;  // of the members planned
};

}  // namespace velmora
