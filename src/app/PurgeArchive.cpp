// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/PurgeArchive.h"

#include <system_error>

#include "app/FailureText.h"
#include "app/PacketLock.h"
#include "base/NameCase.h"
#include "merge/AlreadyMerged.h"
#include "merge/MergePass.h"
#include "staging/PacketNames.h"

namespace velmora {

namespace fs = std::filesystem;

namespace {

// The scratch folder of the archive's work areas, in the program folder.
constexpr const char* kArchiveWork = "archive-work";

// The name of the archive's scratch files (".velmora-" name "-" six characters ".tmp"), which
// the next holder of its lock removes when a run left one behind.
fs::path PreviousArchive(const fs::path& archive) {
    return archive.parent_path() / (".velmora-" + archive.filename().string() + "-before.tmp");
}

bool SameFile(const fs::path& a, const fs::path& b) {
    std::error_code ec;
    const auto left = fs::weakly_canonical(fs::absolute(a, ec), ec);
    if (ec) return false;
    const auto right = fs::weakly_canonical(fs::absolute(b, ec), ec);
    return !ec && left == right;
}

}  // namespace

PurgeArchive::PurgeArchive(Session& s, fs::path archive, fs::path destination, std::string packetId)
    : s_(s),
      archive_(std::move(archive)),
      destination_(std::move(destination)),
      packetId_(std::move(packetId)),
      areas_(s.programFolder / kArchiveWork, [&s] { s.ui.stillWorking(); }) {}

PurgeArchive::~PurgeArchive() {
    std::error_code ec;
    fs::remove_all(areas_.programFolder(), ec);
    if (!previous_.empty()) fs::remove(previous_, ec);
}

void PurgeArchive::undo() {
    if (!saved_) return;
    std::error_code ec;
    if (archiveExists_) {
        fs::rename(previous_, archive_, ec);
        if (!ec) previous_.clear();
    } else {
        fs::remove(archive_, ec);
    }
    saved_ = false;
}

std::optional<PurgeArchive::Refusal> PurgeArchive::prepare() {
    if (!EqualsIgnoreCase(PacketId(archive_.filename().string()), packetId_) ||
        SameFile(archive_, destination_)) {
        return Refusal{Text::ArchiveMisnamed};
    }
    std::error_code ec;
    if (archive_.has_parent_path()) fs::create_directories(archive_.parent_path(), ec);
    if (ec) {
        return Refusal{
            Text::ArchiveNotSaved,
            Status::IoFail("cannot create " + archive_.parent_path().string(), ec.value())};
    }
    PacketLockResult locked = TryLockPacket(archive_);
    if (!locked) {
        return Refusal{
            locked.error() == RunLock::Outcome::Busy ? Text::ArchiveBusy : Text::ArchiveNotSaved,
            Status::IoFail("cannot lock " + archive_.string())};
    }
    lock_ = std::move(locked).value();
    archiveExists_ = fs::exists(archive_, ec);
    // What a run that died left here is of no use.
    fs::remove_all(areas_.programFolder(), ec);
    droppedArea_ = archiveExists_ ? areas_.sourceArea() : areas_.destinationArea();
    areas_.prepareEmpty(droppedArea_);
    if (!fs::is_directory(droppedArea_, ec)) {
        return Refusal{Text::ArchiveNotSaved,
                       Status::IoFail("cannot create " + droppedArea_.string())};
    }
    return std::nullopt;
}

std::optional<PurgeArchive::Refusal> PurgeArchive::save(std::int64_t dropped,
                                                        TransferBuffer& buffer) {
    if (dropped == 0) return std::nullopt;
    if (archiveExists_) {
        if (auto refused = mergeIntoArchive(buffer)) return refused;
        // A second name for the archive as it is, for undo().
        previous_ = PreviousArchive(archive_);
        std::error_code ec;
        fs::remove(previous_, ec);
        fs::create_hard_link(archive_, previous_, ec);
        if (ec) {
            // A file system without links: a copy does as well, slower.
            ec.clear();
            fs::copy_file(archive_, previous_, ec);
        }
        if (ec) {
            previous_.clear();
            return Refusal{Text::ArchiveNotSaved,
                           Status::IoFail("cannot link " + archive_.string(), ec.value())};
        }
    }
    if (Status packed = areas_.pack(archive_); !packed) {
        return Refusal{FailureText(packed, Text::ArchiveNotSaved), packed};
    }
    saved_ = true;
    return std::nullopt;
}

std::optional<PurgeArchive::Refusal> PurgeArchive::mergeIntoArchive(TransferBuffer& buffer) {
    const fs::path archiveArea = areas_.destinationArea();
    areas_.prepareEmpty(archiveArea);
    if (Status unpacked = areas_.unpack(archive_, archiveArea, "*.*"); !unpacked) {
        return Refusal{FailureText(unpacked, Text::ArchiveInvalid), unpacked};
    }
    if (!WorkAreas::checkPacketFiles(archiveArea, packetId_)) return Refusal{Text::ArchiveInvalid};
    if (Status created = areas_.createOutputArea(); !created) {
        return Refusal{FailureText(created, Text::ArchiveNotSaved), created};
    }
    // The dropped mail joins the archive as a source packet joins a destination: the same
    // order rules, the same checks, and what the archive holds already (mail saved before,
    // merged back and purged again) left out, its reader flags and marks added to the copy.
    const AlreadyMergedResult already =
        SourceAlreadyMerged(areas_.sourceArea(), archiveArea, packetId_);
    if (!already.status) {
        return Refusal{FailureText(already.status, Text::ArchiveNotSaved), already.status};
    }
    const MergePassResult merged = RunMergePass(areas_.sourceArea(), archiveArea,
                                                areas_.outputArea(), packetId_, buffer, {},
                                                already.overlap);
    switch (merged.outcome) {
        case MergePassOutcome::Merged:
            break;
        case MergePassOutcome::DestinationInvalid:
            return Refusal{Text::ArchiveInvalid, merged.status};
        case MergePassOutcome::SourceInvalid:
        case MergePassOutcome::SourceTooLarge:
            return Refusal{Text::ArchiveNotSaved, merged.status};
        case MergePassOutcome::Failed:
            return Refusal{merged.status.cause() == Status::Cause::NoSpace ? Text::NoSpace
                                                                           : Text::ArchiveNotSaved,
                           merged.status};
    }
    if (Status installed = areas_.installMergeResults(packetId_); !installed) {
        return Refusal{FailureText(installed, Text::ArchiveNotSaved), installed};
    }
    alreadyThere_ = already.overlap.count();
    return std::nullopt;
}

}  // namespace velmora
