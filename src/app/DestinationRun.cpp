// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/DestinationRun.h"

#include <system_error>

#include "app/PacketLock.h"
#include "base/Interruption.h"

namespace velmora {

namespace fs = std::filesystem;

DestinationRun::DestinationRun(Session& s, fs::path archive)
    : s_(s), archive_(std::move(archive)), areas_(s.programFolder, [&s] { s.ui.stillWorking(); }) {
    areas_.setPackProgress(
        [&s](std::uint64_t done, std::uint64_t total) { s.ui.packProgress(done, total); });
    areas_.setUnpackProgress(
        [&s](std::uint64_t done, std::uint64_t total) { s.ui.unpackProgress(done, total); });
    stage_.setHollowTexts(s.hollowTexts);
    areas_.setTextsChecks(s.textsChecks.get());
}

bool DestinationRun::lock() {
    lock_ = LockPacketOrSayWhy(s_, archive_);
    return lock_.held();
}

std::optional<DestinationRun::Refusal> DestinationRun::refresh() {
    const auto staged = stage_.refresh(archive_);
    if (staged == DestinationStage::Outcome::Staged) return std::nullopt;
    return Refusal{StagingFailureText(staged, stage_.failure(), Text::DestinationInvalid),
                   stage_.failure()};
}

Status DestinationRun::takeReaderMarks() {
    if (!areas_.destinationPresent()) return Status::Ok();
    Status taken = areas_.unpack(archive_, areas_.destinationArea(), "*.xti");
    std::error_code ec;
    if (archive_.empty() || !fs::is_regular_file(archive_, ec)) return Status::Ok();
    return taken;
}

void DestinationRun::markChanging() {
    if (!changed_) stage_.markChanging();
    changed_ = true;
}

void DestinationRun::restore() {
    areas_.clear();
    if (stage_.stage(archive_) == DestinationStage::Outcome::Staged) changed_ = false;
}

Status DestinationRun::pack() {
    if (changed_ || !stage_.inStep()) {
        if (Status packed = areas_.pack(archive_, stage_.inPlace()); !packed) {
            restore();
            return packed;
        }
    }
    Interruption::Disregard();
    stage_.recordInStepWith(archive_);
    changed_ = false;
    return Status::Ok();
}

Status DestinationRun::settleTexts() {
    return areas_.settleTexts(archive_);
}

}  // namespace velmora
