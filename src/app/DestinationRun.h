// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The frame a Merge and a Purge share around their own work on the destination packet: the
// run's lock on it, work2 refreshed from the archive, the reader's marks taken from it, work2
// put back in step after a failure, and the archive rebuilt from work2.

#include <filesystem>
#include <memory>
#include <optional>
#include <vector>

#include "app/FailureText.h"
#include "app/LastRun.h"
#include "app/Session.h"
#include "app/Texts.h"
#include "base/Status.h"
#include "staging/DestinationStage.h"
#include "staging/MessageMap.h"
#include "staging/PacketSwap.h"
#include "staging/RunLock.h"
#include "staging/WorkAreas.h"

namespace velmora {

class DestinationRun {
public:
    // Why the run cannot go on: the text to tell and the failure behind it.
    struct Refusal {
        Text text;
        Status failure = Status::Ok();
    };

    // archive: the destination packet's file. The work areas lie in the session's program
    // folder and report their progress and signs of life to its front end.
    DestinationRun(Session& s, std::filesystem::path archive);

    WorkAreas& areas() { return areas_; }
    const std::filesystem::path& archive() const { return archive_; }

    // Makes the run the only one on the packet until it ends. False when it is not held: the
    // user has been told why.
    bool lock();

    // work2 made to hold what the archive holds now, not what it held some runs ago. Its texts
    // stay in the archive until read; checked is for a run that packs them without reading
    // them (a merge): they are then checked behind it, and the pack waits for the verdict.
    enum class Texts { Read, Checked };
    std::optional<Refusal> refresh(Texts texts = Texts::Read);

    // The reader's marks (*.xti) from the archive into work2: it may have marked messages since
    // the packet was chosen, and a rebuild without them would lose the marks. Fails only when
    // the archive is there and could not be read or written out whole; nothing is taken into an
    // emptied work2 (the marks alone would make it look like a damaged packet, where the truth
    // is that the destination must be chosen again).
    Status takeReaderMarks();

    // The reader's marks in work2 as takeReaderMarks left them: of the messages as they stand
    // now, even when a reader wrote them over the packet as it stood before the last run
    // (LastRun::mend, told as Text::ReaderMarksMended); and the areas the packet holds before
    // this run changes it, for the record of the run.
    //
    // Where a purge tells, message by message, which it keeps (nullptr when no map can be
    // written): the record of the run is written with it once the archive is in place.
    MessageMapWriter* purgeMap();
    // After a pack that rewrote the packet: the record of the run for the next one (LastRun),
    // a merge's map made from the areas before and after, a purge's from purgeMap().
    void recordRun();

    // From here on work2 differs from the archive, until it is packed or restored.
    void markChanging();
    bool changed() const { return changed_; }

    // After a failure: the work areas cleared and work2 staged afresh from the unchanged
    // archive. Should that fail (the archive gone or unreadable), work2 stays as it is, marked
    // as changing, and the next run judges it again.
    void restore();

    // The archive rebuilt from work2, in place of the old one once the new one is whole;
    // nothing is written when work2 did not change and the archive holds it already. After a
    // failure work2 is restored; after success a stop signal is disregarded (what is left is
    // the report) and the archive is recorded as in step with work2.
    Status pack();

    // Waits for the checks of the destination's texts still running behind the run (texts
    // left in the archive are checked while the run goes on): the first failure, if any. A
    // run that packs needs no call: the pack waits for them itself.
    Status textsVerdict();

    // Ok while the archive in place is still the one this run's pack put there: another
    // program's packet renamed in since (a reader's late repack) is a Changed failure. Ok
    // too when this run wrote nothing (the archive in place is then the one staged).
    Status stillInPlace() const;

private:
    Session& s_;
    std::filesystem::path archive_;
    WorkAreas areas_;
    DestinationStage stage_{areas_};
    RunLock lock_;
    PacketSwap swap_;
    bool changed_ = false;
    bool written_ = false;  // the last pack rewrote the archive
    LastRun lastRun_;
    std::optional<std::vector<AreaCount>> areasBefore_;
    std::unique_ptr<MessageMapWriter> purgeMap_;
};

}  // namespace velmora
