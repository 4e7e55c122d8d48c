// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The archive control's Add: a new archive from the plain files of one folder, written
// beside the archive it replaces and renamed over it only once complete and closed. A file
// that is still what it was unpacked from keeps that member's compressed bytes (see
// MemberReuse); every other file is deflated on all cores (ParallelDeflateSource).

#include <zip.h>

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/Status.h"
#include "zip/ArchiveStamp.h"
#include "zip/DeflateAhead.h"
#include "zip/MemberManifest.h"
#include "zip/MemberReuse.h"
#include "zip/ParallelDeflateSource.h"

namespace velmora {

class ArchiveWriter {
public:
    // Bytes of the new archive's data written so far, of all there are to write.
    using WriteProgress = std::function<void(std::uint64_t done, std::uint64_t total)>;

    // checks: the run's checks of texts left in the archive, which a pack that copies those
    // texts waits for (none: no texts are being checked).
    explicit ArchiveWriter(std::function<void()> progress, WriteProgress written = {},
                           TextsChecks* checks = nullptr);

    // Writes every plain file of folder whose name matches pattern into archive (see
    // ArchiveControl). On failure archive is exactly as before and no scratch file is left.
    // Right before the new archive takes its place, what is there must still be what inPlace
    // allows; when it is not, nothing is replaced (a Changed failure). A link is followed:
    // the file it leads to is replaced, the link stays.
    // Files matching pattern (none until set) are written so that a later pack can append
    // another stream to their member without inflating it.
    void setJoinedLater(std::string pattern) { joinedLater_ = std::move(pattern); }

    Status run(const std::filesystem::path& archive, const std::filesystem::path& folder,
               std::string_view pattern,
               const ArchiveInPlace& inPlace = ArchiveInPlace::Anything());

private:
    bool joinedLater(std::string_view name) const;
    // One file of the folder to pack: what it is now, and where its bytes will come from.
    struct Planned {
        FileOrigin file;  // its identity when it was planned; the pieces once packed
        std::optional<ReusePlan> reused;
        std::shared_ptr<DeflatedFile> deflated;  // when deflated afresh
        std::optional<DeflatedAhead> ahead;      // deflated already, as it was written
    };

    static void OnProgress(zip_t* archive, double done, void* state);
    Status plan(const std::filesystem::path& archivePath, const std::filesystem::path& folder,
                const std::vector<std::string>& names, MemberReuse& reuse,
                std::vector<Planned>& planned);
    Status addMember(zip_t* archive, const std::filesystem::path& folder, Planned& entry);
    static void RecordPacked(const std::filesystem::path& archivePath,
                             const std::filesystem::path& folder, std::vector<Planned> planned);
    void advance(std::uint64_t bytes);

    std::function<void()> progress_;
    WriteProgress written_;
    TextsChecks* checks_ = nullptr;
    std::string joinedLater_;
    std::uint64_t done_ = 0;
    std::uint64_t total_ = 0;
};

}  // namespace velmora
