// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/PurgeArchive.h"

#include <algorithm>
#include <system_error>
#include <vector>

#include "app/FailureText.h"
#include "app/PacketLock.h"
#include "app/PurgeSaveRecord.h"
#include "base/AreaFiles.h"
#include "base/FileIdentity.h"
#include "base/NameCase.h"
#include "merge/AlreadyMerged.h"
#include "merge/MergePass.h"
#include "staging/PacketNames.h"
#include "zip/ArchiveControl.h"

namespace velmora {

namespace fs = std::filesystem;

namespace {

// The scratch folder of the archive's work areas, in the program folder.
constexpr const char* kArchiveWork = "archive-work";

// A failure to write the archive itself: space is lacking beside it, not in the work folder.
Text ArchivePackText(const Status& packed) {
    if (packed.cause() == Status::Cause::NoSpace) return Text::NoSpaceBesideArchive;
    return FailureText(packed, Text::ArchiveNotSaved);
}

// The archive is the destination by any name: the same file (a hard link, a symbolic one), or,
// while its folder does not exist yet, the same path once ".." and links are resolved.
bool IsTheDestination(const fs::path& archive, const fs::path& destination) {
    if (SameFile(archive, destination)) return true;
    std::error_code ec;
    const auto left = fs::weakly_canonical(fs::absolute(archive, ec), ec);
    if (ec) return false;
    const auto right = fs::weakly_canonical(fs::absolute(destination, ec), ec);
    return !ec && left == right;
}

// The folders create_directories(folder) would create: the missing ones, deepest first.
std::vector<fs::path> MissingFolders(fs::path folder) {
    std::vector<fs::path> missing;
    std::error_code ec;
    while (!folder.empty() && !fs::exists(folder, ec) && !ec) {
        missing.push_back(folder);
        if (folder == folder.parent_path()) break;
        folder = folder.parent_path();
    }
    return missing;
}

}  // namespace

// Stores the paths and sets up the work areas; checks and locking wait for prepare(). The session
// is held by reference, by the callback too, and must outlive this object.
PurgeArchive::PurgeArchive(Session& s, fs::path archive, fs::path destination, std::string packetId)
    : s_(s),
      archive_(std::move(archive)),
      destination_(std::move(destination)),
      packetId_(std::move(packetId)),
      areas_(s.programFolder / kArchiveWork, [&s] { s.ui.stillWorking(); }) {}

PurgeArchive::~PurgeArchive() {
    std::error_code ec;
    fs::remove_all(areas_.programFolder(), ec);
    // Saved and neither undone nor finished (an undo that failed): the record and the kept
    // copy stay, for the next run to put the archive back.
    if (!saved_ && recorded_) {
        RemoveQuietly(PurgeSaveRecord::KeptPathFor(archive_));
        RemoveQuietly(PurgeSaveRecord::DroppedPathFor(archive_));
        static_cast<void>(PurgeSaveRecord::Remove(archive_));
    }
    // The folders made for an archive that was never written go again (its lock file first).
    lock_.release();
    if (!fs::exists(archive_, ec)) {
        for (const auto& folder : createdFolders_) {
            if (!fs::remove(folder, ec)) break;  // not empty, or not ours to remove
        }
    }
}

void PurgeArchive::undo() {
    if (!saved_) return;
    std::error_code ec;
    const fs::path kept = PurgeSaveRecord::KeptPathFor(archive_);
    const bool undone = archiveExists_ ? RenameFile(kept, archive_, ec) : RemoveFile(archive_, ec);
    // Not undone: the record stays, and the next run that saves here puts the archive back.
    if (!undone) return;
    saved_ = false;
}

bool FitsAsPurgeArchive(const fs::path& archive, const fs::path& destination) {
    return EqualsIgnoreCase(PacketId(archive.filename().string()),
                            PacketId(destination.filename().string())) &&
           !IsTheDestination(archive, destination);
}

void PurgeArchive::finish() {
    if (!saved_) return;
    // The record first: a kept copy without a record is one the next run just removes.
    if (!PurgeSaveRecord::Remove(archive_)) return;
    RemoveQuietly(PurgeSaveRecord::KeptPathFor(archive_));
    RemoveQuietly(PurgeSaveRecord::DroppedPathFor(archive_));
    saved_ = false;
    recorded_ = false;
}

std::optional<PurgeArchive::Refusal> PurgeArchive::prepare() {
    // The destination by any name (a hard link, a symbolic one, another spelling) is refused.
    if (!EqualsIgnoreCase(PacketId(archive_.filename().string()), packetId_) ||
        IsTheDestination(archive_, destination_)) {
        return Refusal{Text::ArchiveMisnamed};
    }
    std::error_code ec;
    if (archive_.has_parent_path()) {
        createdFolders_ = MissingFolders(archive_.parent_path());
        fs::create_directories(archive_.parent_path(), ec);
    }
    if (ec) {
        return Refusal{
            Text::ArchiveNotSaved,
            Status::IoFail("cannot create " + archive_.parent_path().string(), ec.value())};
    }
    // Held by another run, it is waited for as a busy destination is.
    PacketLockResult locked = LockPacket(s_, archive_, Text::ArchiveBusy, Text::WaitingForArchive);
    if (!locked) {
        if (locked.error() == RunLock::Outcome::Busy)
            return Refusal{Text::ArchiveBusy, Status::Ok(), true};
        return Refusal{Text::ArchiveNotSaved, Status::IoFail("cannot lock " + archive_.string())};
    }
    lock_ = std::move(locked).value();
    if (auto refused = finishInterrupted()) return refused;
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

std::optional<PurgeArchive::Refusal> PurgeArchive::finishInterrupted() {
    const fs::path kept = PurgeSaveRecord::KeptPathFor(archive_);
    const auto record = PurgeSaveRecord::Read(archive_);
    // No record: the archive was not replaced, and a kept copy is of no use.
    const fs::path dropped = PurgeSaveRecord::DroppedPathFor(archive_);
    if (!record) {
        RemoveQuietly(kept);
        RemoveQuietly(dropped);
        return std::nullopt;
    }
    const auto archiveNow = StateOf(archive_);
    if (archiveNow != record->archiveBefore) {
        const auto changed = [&] {
            const std::string why = archive_.string() +
                                    " is not the archive a stopped purge wrote; the copy from "
                                    "before is " +
                                    kept.string();
            return Refusal{Text::ArchiveChangedAfterStop, Status::Fail(why)};
        };
        // Rewritten since by another run: neither ours to undo nor to keep as done.
        if (record->archiveAfter && archiveNow != record->archiveAfter) return changed();
        // The destination rebuilt too: the purge was complete. Still the one it was: it stopped
        // between the two, with the dropped mail in both, and the archive goes back.
        RunLock destinationLock;
        if (!SameFile(record->destination, destination_)) {
            PacketLockResult locked = TryLockPacket(record->destination);
            if (!locked) return Refusal{Text::ArchiveBusy};
            destinationLock = std::move(locked).value();
        }
        // Changed since: rebuilt by the stopped run (the dropped mail gone from it), or by
        // another run after the stop (a merge, a reader's repack) with the dropped mail still in
        // it, which the mail itself tells.
        bool undo = StateOf(record->destination) == record->destinationBefore;
        if (!undo) {
            const fs::path saved = record->archiveBefore ? dropped : archive_;
            const AlreadyMergedResult held = DestinationHolds(record->destination, saved);
            if (!held.status) return Refusal{Text::ArchiveNotSaved, held.status};
            undo = held.merged;
        }
        if (undo) {
            std::error_code ec;
            const bool undone =
                record->archiveBefore ? RenameFile(kept, archive_, ec) : RemoveFile(archive_, ec);
            if (!undone) {
                return Refusal{Text::ArchiveNotSaved,
                               Status::IoFail("cannot put back " + archive_.string(), ec.value())};
            }
        }
    }
    if (Status removed = PurgeSaveRecord::Remove(archive_); !removed) {
        return Refusal{Text::ArchiveNotSaved, removed};
    }
    RemoveQuietly(kept);
    RemoveQuietly(dropped);
    return std::nullopt;
}

AlreadyMergedResult PurgeArchive::DestinationHolds(const fs::path& destination,
                                                   const fs::path& saved) {
    std::error_code ec;
    // Without the saved packet nothing tells: the purge is taken as done, as it most likely is.
    if (!fs::exists(saved, ec)) return {};
    areas_.prepareEmpty(areas_.sourceArea());
    areas_.prepareEmpty(areas_.destinationArea());
    AlreadyMergedResult failed;
    if (Status unpacked = areas_.unpack(saved, areas_.sourceArea(), "*.*"); !unpacked) {
        failed.status = unpacked;
        return failed;
    }
    if (Status unpacked = areas_.unpack(destination, areas_.destinationArea(), "*.*"); !unpacked) {
        failed.status = unpacked;
        return failed;
    }
    return SourceAlreadyMerged(areas_.sourceArea(), areas_.destinationArea(), packetId_);
}

std::optional<PurgeArchive::Refusal> PurgeArchive::save(
    std::int64_t dropped, TransferBuffer& buffer, const std::function<void(double)>& advanced) {
    if (dropped == 0) return std::nullopt;
    // Unpacking the archive is the first third of the work, writing it the second half.
    const auto within = [advanced](double from, double to) {
        return [advanced, from, to](std::uint64_t done, std::uint64_t total) {
            if (advanced && total > 0) {
                advanced(from + (to - from) * static_cast<double>(std::min(done, total)) /
                                    static_cast<double>(total));
            }
        };
    };
    areas_.setUnpackProgress(within(0.0, 0.3));
    areas_.setPackProgress(within(0.5, 1.0));
    struct Quiet {  // the callbacks live no longer than this run of save()
        WorkAreas& areas;
        ~Quiet() {
            areas.setUnpackProgress({});
            areas.setPackProgress({});
        }
    } quiet{areas_};
    const fs::path kept = PurgeSaveRecord::KeptPathFor(archive_);
    if (archiveExists_) {
        if (auto refused = mergeIntoArchive(buffer)) return refused;
        // A second name for the archive as it is, for undo().
        std::error_code ec;
        fs::remove(kept, ec);
        fs::create_hard_link(archive_, kept, ec);
        if (ec) {
            // A file system without links: a copy does as well, slower.
            ec.clear();
            fs::copy_file(archive_, kept, ec);
        }
        if (ec) {
            RemoveQuietly(kept);
            return Refusal{Text::ArchiveNotSaved,
                           Status::IoFail("cannot link " + archive_.string(), ec.value())};
        }
        // The dropped mail alone, for the next run to look for in the destination.
        ArchiveControl control([this] { s_.ui.stillWorking(); });
        control.setArchive(PurgeSaveRecord::DroppedPathFor(archive_));
        control.setFolder(areas_.sourceArea());
        control.setFileSpec("*.*");
        if (Status packed = control.setAction(ArchiveControl::Action::Add); !packed) {
            RemoveQuietly(kept);
            return Refusal{ArchivePackText(packed), packed};
        }
    }
    // What is about to happen, before the first rename: a run killed from here on is finished
    // or undone by the next one.
    PurgeSaveRecord record{ResolvedPacketPath(destination_), StateOf(destination_),
                           archiveExists_ ? StateOf(archive_) : std::nullopt, std::nullopt};
    recorded_ = true;
    if (Status written = record.write(archive_); !written) {
        return Refusal{ArchivePackText(written), written};
    }
    if (Status packed = areas_.pack(archive_); !packed) {
        return Refusal{ArchivePackText(packed), packed};
    }
    saved_ = true;
    // The archive now in place is this run's: one another run rewrites later is not undone.
    record.archiveAfter = StateOf(archive_);
    if (Status written = record.write(archive_); !written) {
        undo();
        return Refusal{ArchivePackText(written), written};
    }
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
