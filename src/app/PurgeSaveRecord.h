// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// What a purge that saves its dropped mail is about to do, written beside the archive of the
// purged mail before that archive is replaced and removed once the destination is rebuilt too.
// A run killed between the two renames leaves the dropped mail in both packets; the next run
// that saves into the archive finds the record and, from what stands in place, finishes the
// job (the destination was rebuilt: only the record and the kept copy go) or undoes it (the
// archive as it was is put back), so that no mail is ever saved twice.
//
// Beside the archive A: ".velmora-A.saving" (the record, a few lines of text),
// ".velmora-A.kept" (a second name of the archive as it was, while the purge may be undone)
// and, when the archive was there, ".velmora-A.dropped" (the mail the run saves into it).
// Neither has the shape of A's scratch files, which any holder of A's lock removes.

#include <filesystem>
#include <optional>

#include "base/FileIdentity.h"
#include "base/Status.h"

namespace velmora {

struct PurgeSaveRecord {
    std::filesystem::path destination;  // resolved: links followed
    std::optional<FileState> destinationBefore;
    std::optional<FileState> archiveBefore;  // nullopt: there was no archive
    std::optional<FileState> archiveAfter;   // once the new archive is in place

    static std::filesystem::path PathFor(const std::filesystem::path& archive);
    static std::filesystem::path KeptPathFor(const std::filesystem::path& archive);
    // The mail the run saves into an archive that was there, as a packet of its own: what the
    // next run looks for in the destination when that has changed since.
    static std::filesystem::path DroppedPathFor(const std::filesystem::path& archive);

    // Whole or not at all (written beside it, synced and renamed into place).
    Status write(const std::filesystem::path& archive) const;
    // nullopt when there is none, or none that reads whole.
    static std::optional<PurgeSaveRecord> Read(const std::filesystem::path& archive);
    // Removes the record (the kept copy is the caller's).
    static Status Remove(const std::filesystem::path& archive);
};

}  // namespace velmora
