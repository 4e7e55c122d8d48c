// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The destination work area and the archive it mirrors.
//
// Between operations work2 holds what the destination archive holds. A hidden record in it
// names that archive as it was when work2 was staged or last packed (its ArchiveStamp), or
// says that an operation is changing work2 and has not packed it yet.
// The texts (*.dat) are staged hollow: they stay in the archive (HollowFiles) until something
// reads them. Before a Merge or a Purge uses work2, it is staged afresh when the record is
// missing, does not match the archive or tells of a change, and when a hollow file stands for
// a member the archive no longer holds. Staging goes into a scratch folder of the program
// folder, which takes work2's place only once it holds the whole packet: a staging that fails
// leaves work2 as it was.

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>

#include "staging/WorkAreas.h"
#include "zip/ArchiveStamp.h"

namespace velmora {

class DestinationStage {
public:
    enum class Outcome {
        Staged,      // work2 holds the archive's packet (or already did)
        NotWhole,    // the archive cannot be read, or a member cannot be taken whole
        NotAPacket,  // it lacks one of the four packet files
        IoFailed,    // our own side failed (no space, an interruption, ...), or the archive
                     // would unpack to far more than a packet needs; failure() says which
    };

    using Stamp = ArchiveStamp;

    explicit DestinationStage(WorkAreas& areas) : areas_(areas) {}

    // Stages the whole archive afresh and swaps it in as work2 with a new record, when every
    // member came out whole and the four packet files (any name) are there.
    Outcome stage(const std::filesystem::path& archive);

    // Before a Merge or a Purge: stages the archive afresh unless the record matches it and
    // no operation was cut short. A work2 without a record and without files, and a missing
    // archive, are left as they are for the checks that follow; a missing archive that held
    // work2's hollow files is NotAPacket. Scratch files that a run which died left in work2
    // and in the program folder are removed.
    Outcome refresh(const std::filesystem::path& archive);

    // An operation is about to change work2.
    void markChanging();
    // work2 now matches the archive again (just packed into it, or renamed: the hollow files
    // then stand for the members of the archive under its new name).
    void recordInStepWith(const std::filesystem::path& archive);

    // Why the last staging found no packet, in words the user can act on.
    enum class Lack {
        Nothing,       // not refused as no packet (or not yet staged)
        NoFile,        // nothing of that name, or not a plain file
        NotAnArchive,  // a file, but not a ZIP archive
        PacketFiles,   // an archive without the four packet files
    };

    // Why the last staging failed, for the user's message and its detail.
    const Status& failure() const { return failure_; }
    Lack lack() const { return lack_; }

    // What packing work2 may replace: the archive work2 was last found or made in step with
    // by refresh(), stage() or recordInStepWith() (no archive, when there was none); anything
    // before any of them.
    const ArchiveInPlace& inPlace() const { return inPlace_; }
    // True when work2 was last found or made to hold exactly what the archive holds.
    bool inStep() const { return inStep_; }

    // The stamp of the archive as it is now; nothing when it cannot be read.
    static std::optional<Stamp> Take(const std::filesystem::path& archive) {
        return TakeArchiveStamp(archive);
    }

private:
    std::filesystem::path recordFile() const;
    // The stamp recorded; nothing, and changing set, when an operation is changing work2.
    std::optional<Stamp> readRecord(bool& changing) const;
    // stamp: the archive as taken just before (nothing when it cannot be read).
    Outcome stage(const std::filesystem::path& archive, const std::optional<Stamp>& stamp);
    static Status WriteRecord(const std::filesystem::path& file, const Stamp& stamp);
    void removeLeftovers() const;
    // True when every hollow file of work2 stands for a member archive holds (the very file).
    bool hollowFilesIn(const std::filesystem::path& archive) const;

    WorkAreas& areas_;
    Status failure_ = Status::Ok();
    Lack lack_ = Lack::Nothing;
    ArchiveInPlace inPlace_ = ArchiveInPlace::Anything();
    bool inStep_ = false;
};

}  // namespace velmora
