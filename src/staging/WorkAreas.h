// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The three work areas under the program folder, and the staging operations on them:
// work1 holds a source packet during a Merge pass, work2 the destination packet (kept between
// runs), work3 what the Merge and the Purge write. Every name test is case-insensitive.

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "base/Status.h"
#include "zip/ArchiveControl.h"
#include "zip/HollowFiles.h"

namespace velmora {

class WorkAreas {
public:
    using Yield = std::function<void()>;

    explicit WorkAreas(std::filesystem::path programFolder, Yield yield = {});

    const std::filesystem::path& programFolder() const { return programFolder_; }
    std::filesystem::path sourceArea() const;       // work1
    std::filesystem::path destinationArea() const;  // work2
    std::filesystem::path outputArea() const;       // work3

    // Empties and removes work1 and work3; never touches work2; never fails.
    void clear();
    // Creates the area if missing and deletes every file in it; errors ignored.
    void prepareEmpty(const std::filesystem::path& area);
    // Creates work3 (empty).
    Status createOutputArea();

    // Extracts the archive's members matching spec ("*.*" or "*.xti") into the area under
    // their bare names. Most callers leave the verdict to the check that follows; the status
    // tells those that must know whether the archive could be read and written out whole.
    // Deflated members matching hollow (none when empty) are left hollow (HollowFiles).
    Status unpack(const std::filesystem::path& archive, const std::filesystem::path& area,
                  std::string_view spec, std::string_view hollow = {});
    // Makes every hollow file of work2 whole, before something reads its bytes.
    Status fillHollow();
    // Has the members behind work2's hollow files checked behind the run, for a run that
    // packs them without reading them (ArchiveControl::checkTexts): the checks are the work
    // areas' own, waited for by pack() and ended with them.
    void checkHollow() { control_.checkTexts(HollowFiles::All(destinationArea())); }
    // What those checks find sound is recorded in folder, and what an earlier run found sound
    // in the very same archive is not checked again (TextsVerdicts). Before the first check.
    void setTextsVerdicts(const std::filesystem::path& folder) {
        control_.setTextsVerdicts(TextsVerdicts(folder));
    }

    // Extracts only the members named (bare names, any case): what the caller will use.
    Status unpackNamed(const std::filesystem::path& archive, const std::filesystem::path& area,
                       const std::vector<std::string>& names);
    // The names of a packet's own members: packetId + .inf, .mix, .fti, .dat, .xti, and
    // newfiles.bw.
    static std::vector<std::string> packetMemberNames(const std::string& packetId);

    // True when each of .inf, .mix, .fti, .dat is present in the area with the given base
    // name (any name when none is given).
    static bool checkPacketFiles(const std::filesystem::path& area,
                                 const std::optional<std::string>& packetId);
    // True when work2 holds at least one file.
    bool destinationPresent() const;

    // Rebuilds the archive from every file of work2: writes it beside the old one and renames
    // it over only when complete, and only when what is in place is what inPlace allows
    // (else a Changed failure). On failure the old archive is unchanged.
    Status pack(const std::filesystem::path& archive,
                const ArchiveInPlace& inPlace = ArchiveInPlace::Anything());
    // Told, while pack() writes, how many of the archive's data bytes are written of all.
    void setPackProgress(ArchiveControl::WriteProgress progress) {
        control_.setWriteProgress(std::move(progress));
    }
    // Told, while unpack() and unpackNamed() extract, how many bytes have come out of all.
    void setUnpackProgress(ArchiveControl::WriteProgress progress) {
        control_.setUnpackProgress(std::move(progress));
    }
    // Waits for the checks of archive's texts still running: the first failure, if any.
    Status textsVerdict(const std::filesystem::path& archive) {
        return control_.textsVerdict(archive);
    }

    // Merge: replace work2's .mix, .inf, .fti, .xti and newfiles.bw by work3's (copies).
    Status installMergeResults(const std::string& packetId);
    // Purge: replace work2's .dat, .mix, .fti, .xti by work3's (moves).
    Status installPurgeResults(const std::string& packetId);

    // The path under which a packet file (ext as ".mix") is found in the area, or where it
    // would be created: new files take the case of the area's .inf as NewPacketFileName gives
    // it (KESTROVE.INF gives KESTROVE.MIX), or packetId + ext as given when there is none.
    static std::filesystem::path packetFile(const std::filesystem::path& area,
                                            const std::string& packetId, std::string_view ext);

private:
    void yieldOnce() const;

    std::filesystem::path programFolder_;
    Yield yield_;
    ArchiveControl control_;  // its progress event yields too
};

}  // namespace velmora
