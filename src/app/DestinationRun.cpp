// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/DestinationRun.h"

#include <system_error>

#include "app/PacketLock.h"
#include "base/FileIdentity.h"
#include "base/FolderFiles.h"
#include "base/Interruption.h"
#include "staging/PacketNames.h"

namespace velmora {

namespace fs = std::filesystem;

// Carries one packet through a run: lock it, bring work2 in step with the archive, take the
// reader's marks, let the caller change work2, then pack and record. changed_ is what the caller
// or mended marks set, and it makes pack rewrite the archive; written_ says that the last pack did
// so, and recordRun does nothing without it. The counts taken with the reader's marks are the
// "before" half of that record, so they must be read ahead of the caller's changes. A failed pack
// goes through restore.
DestinationRun::DestinationRun(Session& s, fs::path archive)
    : s_(s),
      archive_(std::move(archive)),
      areas_(s.programFolder, [&s] { s.ui.stillWorking(); }),
      // Another program holding the packet open is waited for as another run is.
      swap_([&s](const fs::path& packet) {
          return s.ui.waitForPacket(packet, Text::WaitingForOtherProgram);
      }),
      lastRun_(s.stateFolder.empty() ? s.programFolder : s.stateFolder, archive_) {
    areas_.setTextsVerdicts(s.stateFolder.empty() ? s.programFolder : s.stateFolder);
    areas_.setPackProgress(
        [&s](std::uint64_t done, std::uint64_t total) { s.ui.packProgress(done, total); });
    areas_.setUnpackProgress(
        [&s](std::uint64_t done, std::uint64_t total) { s.ui.unpackProgress(done, total); });
}

bool DestinationRun::lock() {
    lock_ = LockPacketOrSayWhy(s_, archive_);
    return lock_.held();
}

std::optional<DestinationRun::Refusal> DestinationRun::refresh(Texts texts) {
    const auto staged = stage_.refresh(archive_);
    if (staged == DestinationStage::Outcome::Staged) {
        if (texts == Texts::Checked) areas_.checkHollow();
        return std::nullopt;
    }
    return Refusal{StagingFailureText(staged, stage_.failure(), Text::DestinationInvalid),
                   stage_.failure()};
}

Status DestinationRun::takeReaderMarks() {
    if (!areas_.destinationPresent()) return Status::Ok();
    Status taken = areas_.unpack(archive_, areas_.destinationArea(), "*.xti");
    std::error_code ec;
    // The result of the unpack is held back until the archive is known to be there: a missing one
    // ends as Ok, whatever the unpack said.
    if (archive_.empty() || !fs::is_regular_file(archive_, ec)) return Status::Ok();
    if (!taken) return taken;
    const std::string packetId = PacketId(archive_.filename().string());
    bool mended = false;
    if (Status mending = lastRun_.mend(areas_.destinationArea(), packetId, mended); !mending) {
        return mending;
    }
    if (mended) {
        // work2 now holds marks the archive does not: the run writes them.
        markChanging();
        s_.ui.notice({Text::ReaderMarksMended, archive_.filename().string()});
    }
    lastRun_.begin(packetId, mended);
    // Without a .mix file areasBefore_ stays empty, and recordRun then forgets the last run
    // instead of recording this one.
    if (const auto mix = FindAreaFile(areas_.destinationArea(), packetId + ".mix")) {
        areasBefore_ = ReadAreaCounts(areas_.destinationArea() / *mix);
    }
    return taken;
}

MessageMapWriter* DestinationRun::purgeMap() {
    // Made on the first call and kept for the later ones; while there is no scratch file, each
    // call tries again.
    if (!purgeMap_) {
        if (const auto scratch = lastRun_.mapScratch()) {
            purgeMap_ = std::make_unique<MessageMapWriter>(*scratch);
        }
    }
    return purgeMap_.get();
}

void DestinationRun::recordRun() {
    if (!written_) return;
    const std::string packetId = PacketId(archive_.filename().string());
    const auto mix = FindAreaFile(areas_.destinationArea(), packetId + ".mix");
    const auto after = mix ? ReadAreaCounts(areas_.destinationArea() / *mix) : std::nullopt;
    const auto sum = [](const std::vector<AreaCount>& areas) {
        std::int64_t messages = 0;
        for (const auto& area : areas) messages += area.messages;
        return messages;
    };
    // From here mapped stands for "both counts exist and the map is complete", which is what makes
    // the dereferences in the final record valid.
    bool mapped = areasBefore_ && after;
    if (mapped && purgeMap_) {
        mapped = static_cast<bool>(purgeMap_->close());
    } else if (mapped) {
        const auto scratch = lastRun_.mapScratch();
        mapped = scratch.has_value();
        if (mapped) {
            MessageMapWriter map(*scratch);
            mapped = MapMergedAreas(*areasBefore_, *after, map);
            // close() stands first so that it runs even when the mapping failed; the other order
            // would skip it.
            mapped = map.close() && mapped;
        }
    }
    purgeMap_.reset();
    if (!mapped) {
        lastRun_.forget();
        return;
    }
    lastRun_.record(sum(*areasBefore_), sum(*after), areas_.destinationArea(), packetId);
}

void DestinationRun::markChanging() {
    // The stage is told once, at the first change; later calls find changed_ set.
    if (!changed_) stage_.markChanging();
    changed_ = true;
}

void DestinationRun::restore() {
    areas_.clear();
    if (stage_.stage(archive_) == DestinationStage::Outcome::Staged) changed_ = false;
}

Status DestinationRun::pack() {
    written_ = false;
    if (changed_ || !stage_.inStep()) {
        if (Status packed = areas_.pack(archive_, swap_.placing(stage_.inPlace())); !packed) {
            restore();
            return packed;
        }
        written_ = true;
    }
    // File steps fail once a stop signal is noted, so requests are ignored before the archive is
    // recorded as in step, not after.
    Interruption::IgnoreRequests();
    stage_.recordInStepWith(archive_);
    changed_ = false;
    return Status::Ok();
}

Status DestinationRun::stillInPlace() const {
    // After a placing swap_ knows the file to compare with; otherwise it is the one the stage took
    // in.
    if (swap_.placed()) return swap_.stillPlaced(ResolvedPacketPath(archive_));
    return stage_.inPlace().check(ResolvedPacketPath(archive_));
}

Status DestinationRun::textsVerdict() {
    return areas_.textsVerdict(archive_);
}

}  // namespace velmora
