// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The packet that receives the mail a purge drops. The message filter writes the dropped mail
// as a packet of its own into droppedArea(); save() then makes it the archive when there is
// none, or merges it into the archive by the Merge's own pass. The archive is rebuilt beside
// itself and renamed into place, locked like any packet, before the purge touches the
// destination: when saving fails, neither packet has changed. Until the destination is
// rebuilt the archive as it was is kept under a second name, and undo() puts it back: a purge
// that fails later leaves both packets as they were. Before the archive is replaced a record
// of the run is written beside it (PurgeSaveRecord); a run killed before finish() leaves it,
// and the next one that saves into the archive first finishes or undoes what it tells.

#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "app/Session.h"
#include "app/Texts.h"
#include "base/Status.h"
#include "base/TransferBuffer.h"
#include "merge/AlreadyMerged.h"
#include "staging/RunLock.h"
#include "staging/WorkAreas.h"

namespace velmora {

// Whether archive may receive the mail purged from destination: a packet of the same id, and
// another file than the destination by every name it has.
bool FitsAsPurgeArchive(const std::filesystem::path& archive,
                        const std::filesystem::path& destination);

class PurgeArchive {
public:
    struct Refusal {
        Text text;
        Status failure = Status::Ok();
        bool told = false;  // the user has been told already (a wait given up)
    };

    // archive: the packet to save into; destination: the archive being purged; packetId: the
    // destination's. The scratch folders lie in the session's program folder.
    PurgeArchive(Session& s, std::filesystem::path archive, std::filesystem::path destination,
                 std::string packetId);
    ~PurgeArchive();
    PurgeArchive(const PurgeArchive&) = delete;
    PurgeArchive& operator=(const PurgeArchive&) = delete;

    // Refuses an archive not named after the destination's packet id (its members could not
    // be found) or that is the destination itself by any name; creates its folder (removed
    // again when no archive is written) and locks it, waiting as for a busy destination;
    // finishes or undoes what a run killed while saving into it left; creates an empty
    // droppedArea().
    std::optional<Refusal> prepare();
    // The folder the filter writes the dropped mail into.
    const std::filesystem::path& droppedArea() const { return droppedArea_; }
    // Puts the dropped mail (dropped messages of it; none leaves the archive as it is) into
    // the archive.
    // advanced is told how far it has come, 0 to 1, as the archive is unpacked and written.
    std::optional<Refusal> save(std::int64_t dropped, TransferBuffer& buffer,
                                const std::function<void(double)>& advanced = {});

    // The archive back as it was before save() (no archive, when there was none).
    void undo();
    // The destination is rebuilt: the archive as it was, and the record, are let go.
    void finish();

    const std::filesystem::path& path() const { return archive_; }
    // Of the dropped mail saved, the messages the archive held already: not saved twice.
    std::int64_t alreadyThere() const { return alreadyThere_; }

private:
    std::optional<Refusal> mergeIntoArchive(TransferBuffer& buffer);
    std::optional<Refusal> finishInterrupted();
    // Whether the destination holds every message of the saved packet still.
    AlreadyMergedResult DestinationHolds(const std::filesystem::path& destination,
                                         const std::filesystem::path& saved);

    Session& s_;
    std::filesystem::path archive_;
    std::filesystem::path destination_;
    std::string packetId_;
    // work1: the dropped mail when it joins an archive; work2: the archive (or, when there is
    // none yet, the dropped mail that becomes it); work3: the merge's output.
    WorkAreas areas_;
    RunLock lock_;
    bool archiveExists_ = false;
    bool saved_ = false;     // save() replaced or created the archive, not yet undone or finished
    bool recorded_ = false;  // this run wrote the record beside the archive
    std::filesystem::path droppedArea_;
    std::int64_t alreadyThere_ = 0;
    std::vector<std::filesystem::path> createdFolders_;  // deepest first
};

}  // namespace velmora
