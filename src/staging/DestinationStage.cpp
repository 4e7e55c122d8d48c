// SPDX-License-Identifier: GPL-3.0-or-later
#include "staging/DestinationStage.h"

#include <fcntl.h>
#include <stdio.h>  // renameat2
#include <stdlib.h>
#include <sys/stat.h>

#include <cerrno>
#include <fstream>
#include <sstream>
#include <system_error>
#include <vector>

#include "base/AreaFiles.h"
#include "base/FileIdentity.h"
#include "base/RecordFile.h"
#include "zip/ArchiveEntries.h"
#include "zip/ArchiveReader.h"
#include "zip/HollowFiles.h"
#include "zip/MemberManifest.h"

namespace fs = std::filesystem;

namespace velmora {
namespace {

// Hidden files of work2 (scratch names: never listed, packed or counted as packet files).
const std::string kRecordName = std::string(kScratchPrefix) + "staged";
// Scratch folders for a staging, in the program folder.
const std::string kStagingPrefix = std::string(kScratchPrefix) + "stage-";
constexpr std::string_view kRecordHeading = "velmora staged 2";
constexpr std::string_view kChanging = "changing";  // the record's line in place of the archive

std::optional<fs::path> MakeStagingFolder(const fs::path& programFolder) {
    std::string pattern = (programFolder / (std::string(kStagingPrefix) + "XXXXXX")).string();
    if (!::mkdtemp(pattern.data())) return std::nullopt;
    return fs::path(pattern);
}

// Puts staged in area's place. Atomic where the file system can exchange two names.
Status SwapIn(const fs::path& staged, const fs::path& area) {
    const auto failed = [&](int error) {
        return Status::IoFail("cannot put " + staged.string() + " in place of " + area.string(),
                              error);
    };
    std::error_code ec;
    if (!fs::exists(fs::symlink_status(area, ec))) {
        fs::rename(staged, area, ec);
        return ec ? failed(ec.value()) : Status::Ok();
    }
    if (::renameat2(AT_FDCWD, staged.c_str(), AT_FDCWD, area.c_str(), RENAME_EXCHANGE) == 0) {
        return Status::Ok();
    }
    if (errno != EINVAL && errno != ENOSYS) return failed(errno);
    const fs::path old = staged.string() + "-old";
    fs::rename(area, old, ec);
    if (ec) return failed(ec.value());
    fs::rename(staged, area, ec);
    if (ec) {
        const int error = ec.value();
        fs::rename(old, area, ec);
        return failed(error);
    }
    // The old content goes with staged; should this rename fail, old is a staging leftover
    // (removed by the next refresh).
    fs::rename(old, staged, ec);
    return Status::Ok();
}

}  // namespace

fs::path DestinationStage::recordFile() const {
    return areas_.destinationArea() / kRecordName;
}

Status DestinationStage::WriteRecord(const fs::path& file, const Stamp& stamp) {
    std::ostringstream out;
    out << kRecordHeading << '\n'
        << stamp.archive << '\n'
        << stamp.device << ' ' << stamp.inode << ' ' << stamp.size << ' ' << stamp.modifiedNs << ' '
        << stamp.members << '\n';
    return WriteRecordFile(file, out.str());
}

std::optional<DestinationStage::Stamp> DestinationStage::readRecord(bool& changing) const {
    std::ifstream in(recordFile(), std::ios::binary);
    std::string heading;
    Stamp stamp;
    changing = false;
    if (!std::getline(in, heading) || heading != kRecordHeading) return std::nullopt;
    if (!std::getline(in, stamp.archive)) return std::nullopt;
    changing = stamp.archive == kChanging;
    if (!(in >> stamp.device >> stamp.inode >> stamp.size >> stamp.modifiedNs >> stamp.members)) {
        return std::nullopt;
    }
    return stamp;
}

void DestinationStage::markChanging() {
    inStep_ = false;
    // The stamp goes first: should the new record fail to be written (a full disk), a folder
    // without a record is staged afresh all the same.
    RemoveQuietly(recordFile());
    static_cast<void>(WriteRecordFile(
        recordFile(), std::string(kRecordHeading) + '\n' + std::string(kChanging) + '\n'));
}

void DestinationStage::recordInStepWith(const fs::path& archive) {
    const auto stamp = Take(archive);
    inPlace_ = ArchiveInPlace::Exactly(stamp);
    inStep_ = stamp.has_value();
    if (stamp) HollowFiles::Moved(areas_.destinationArea(), stamp->archive);
    // Without a record the next operation stages afresh.
    if (!stamp || !WriteRecord(recordFile(), *stamp)) RemoveQuietly(recordFile());
}

DestinationStage::Outcome DestinationStage::stage(const fs::path& archive) {
    return stage(archive, Take(archive));
}

DestinationStage::Outcome DestinationStage::stage(const fs::path& archive,
                                                  const std::optional<Stamp>& stamp) {
    lack_ = Lack::Nothing;
    if (!stamp) {  // no archive at all: no file, or a file that is no archive
        const auto state = StateOf(archive);
        if (!state || !state->regular) {
            lack_ = Lack::NoFile;
            failure_ = Status::Fail("there is no file " + archive.string());
        } else {
            lack_ = Lack::NotAnArchive;
            Status opened = Status::Ok();
            const ReadArchive zip = OpenArchiveForReading(archive, opened);
            failure_ =
                zip ? Status::Fail("cannot list the members of " + archive.string()) : opened;
        }
        return Outcome::NotAPacket;
    }
    const fs::path& programFolder = areas_.programFolder();
    const auto folder = MakeStagingFolder(programFolder);
    if (!folder) {
        failure_ = Status::IoFail("cannot create a folder in " + programFolder.string(), errno);
        return Outcome::IoFailed;
    }
    const Status unpacked = areas_.unpack(archive, *folder, "*.*", "*.dat");
    failure_ = unpacked;
    Outcome outcome = Outcome::Staged;
    if (!unpacked && unpacked.cause() != Status::Cause::Input) {
        outcome = Outcome::IoFailed;
    } else if (!unpacked) {
        outcome = Outcome::NotWhole;
    } else if (!WorkAreas::checkPacketFiles(*folder, std::nullopt)) {
        outcome = Outcome::NotAPacket;
        lack_ = Lack::PacketFiles;
    } else if (Status recorded = WriteRecord(*folder / kRecordName, *stamp); !recorded) {
        failure_ = recorded;
        outcome = Outcome::IoFailed;
    } else if (Status swapped = SwapIn(*folder, areas_.destinationArea()); !swapped) {
        failure_ = swapped;
        outcome = Outcome::IoFailed;
    } else {
        inPlace_ = ArchiveInPlace::Exactly(stamp);
        inStep_ = true;
    }
    std::error_code ec;
    fs::remove_all(*folder, ec);  // the staging that failed, or work2's old content
    return outcome;
}

void DestinationStage::removeLeftovers() const {
    std::error_code ec;
    const fs::path& programFolder = areas_.programFolder();
    for (fs::directory_iterator it(programFolder, ec), end; !ec && it != end; it.increment(ec)) {
        const auto name = it->path().filename().string();
        std::error_code removeError;
        if (name.rfind(kStagingPrefix, 0) == 0) fs::remove_all(it->path(), removeError);
    }
    for (fs::directory_iterator it(areas_.destinationArea(), ec), end; !ec && it != end;
         it.increment(ec)) {
        const auto name = it->path().filename().string();
        std::error_code typeError;
        // Our own hidden files stay: the record, what the files came from.
        if (IsScratchName(name) && name != kRecordName &&
            it->path() != MemberManifest::Path(areas_.destinationArea()) &&
            it->path() != HollowFiles::Path(areas_.destinationArea()) &&
            !it->is_directory(typeError)) {
            RemoveQuietly(it->path());
        }
    }
}

bool DestinationStage::hollowFilesIn(const fs::path& archive) const {
    const auto files = HollowFiles::All(areas_.destinationArea());
    if (files.empty()) return true;
    const auto state = StateOf(archive);
    ArchiveReader reader;
    if (!state || !reader.open(archive)) return false;
    for (const auto& file : files) {
        const auto pointed = StateOf(file.archive);
        // The very file, and its member still the one left there (a rewrite that kept the
        // archive's stamp is caught by the member's length and CRC).
        if (!pointed || pointed->identity != state->identity ||
            !reader.findUnchanged(file.member, file.memberSize, file.crc)) {
            return false;
        }
    }
    return true;
}

DestinationStage::Outcome DestinationStage::refresh(const fs::path& archive) {
    std::error_code ec;
    // Without an archive, work2 may be all there is of the packet: it stays as it is, scratch
    // files too (a backup of an interrupted install may be the only copy of a file).
    inStep_ = false;
    if (!fs::exists(archive, ec)) {
        inPlace_ = ArchiveInPlace::Exactly(std::nullopt);
        // Texts left in the archive went with it: work2 is no longer the whole packet.
        if (!HollowFiles::All(areas_.destinationArea()).empty()) {
            lack_ = Lack::NoFile;
            failure_ =
                Status::Fail("there is no file " + archive.string() +
                             ", which holds the texts of " + areas_.destinationArea().string());
            return Outcome::NotAPacket;
        }
        return Outcome::Staged;
    }
    removeLeftovers();
    bool changing = false;
    const auto recorded = readRecord(changing);
    // Taken once: what the record is compared with is what a fresh staging records.
    const auto now = Take(archive);
    if ((!recorded && !changing && !areas_.destinationPresent()) ||
        (recorded && !changing && recorded == now && hollowFilesIn(archive))) {
        inPlace_ = ArchiveInPlace::Exactly(now);
        inStep_ = recorded.has_value();
        return Outcome::Staged;
    }
    return stage(archive, now);
}

}  // namespace velmora
