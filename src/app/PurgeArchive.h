// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The packet that receives the mail a purge drops. The message filter writes the dropped mail
// as a packet of its own into droppedArea(); save() then makes it the archive when there is
// none, or merges it into the archive by the Merge's own pass. The archive is rebuilt beside
// itself and renamed into place, locked like any packet, before the purge touches the
// destination: when saving fails, neither packet has changed. Until the destination is
// rebuilt the archive as it was is kept (a link beside it, named as the archive's scratch
// files are, so that a run that dies leaves nothing the next one does not clear), and undo()
// puts it back: a purge that fails later leaves both packets as they were.

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>

#include "app/Session.h"
#include "app/Texts.h"
#include "base/Status.h"
#include "base/TransferBuffer.h"
#include "staging/RunLock.h"
#include "staging/WorkAreas.h"

namespace velmora {

class PurgeArchive {
public:
    struct Refusal {
        Text text;
        Status failure = Status::Ok();
    };

    // archive: the packet to save into; destination: the archive being purged; packetId: the
    // destination's. The scratch folders lie in the session's program folder.
    PurgeArchive(Session& s, std::filesystem::path archive, std::filesystem::path destination,
                 std::string packetId);
    ~PurgeArchive();
    PurgeArchive(const PurgeArchive&) = delete;
    PurgeArchive& operator=(const PurgeArchive&) = delete;

    // Refuses an archive not named after the destination's packet id (its members could not
    // be found) or that is the destination itself; locks it; creates its folder and an empty
    // droppedArea().
    std::optional<Refusal> prepare();
    // The folder the filter writes the dropped mail into.
    const std::filesystem::path& droppedArea() const { return droppedArea_; }
    // Puts the dropped mail (dropped messages of it; none leaves the archive as it is) into
    // the archive.
    std::optional<Refusal> save(std::int64_t dropped, TransferBuffer& buffer);

    // The archive back as it was before save() (no archive, when there was none).
    void undo();

    const std::filesystem::path& path() const { return archive_; }
    // Of the dropped mail saved, the messages the archive held already: not saved twice.
    std::int64_t alreadyThere() const { return alreadyThere_; }

private:
    std::optional<Refusal> mergeIntoArchive(TransferBuffer& buffer);

    Session& s_;
    std::filesystem::path archive_;
    std::filesystem::path destination_;
    std::string packetId_;
    // work1: the dropped mail when it joins an archive; work2: the archive (or, when there is
    // none yet, the dropped mail that becomes it); work3: the merge's output.
    WorkAreas areas_;
    RunLock lock_;
    bool archiveExists_ = false;
    bool saved_ = false;  // save() replaced or created the archive
    std::filesystem::path droppedArea_;
    std::filesystem::path previous_;  // the archive as it was, while save() may be undone
    std::int64_t alreadyThere_ = 0;
};

}  // namespace velmora
