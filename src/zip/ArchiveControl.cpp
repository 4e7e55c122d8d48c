// SPDX-License-Identifier: GPL-3.0-or-later
#include "zip/ArchiveControl.h"

#include <utility>

#include "zip/ArchiveExtractor.h"
#include "zip/ArchiveWriter.h"
#include "zip/TextsChecks.h"

namespace velmora {

ArchiveControl::ArchiveControl(Progress progress)
    : progress_(std::move(progress)),
      ownChecks_(std::make_unique<TextsChecks>()),
      checks_(ownChecks_.get()) {}

// Defined here, where TextsChecks is complete: the header only declares it, and unique_ptr needs
// the whole type to delete it.
ArchiveControl::~ArchiveControl() = default;

Status ArchiveControl::textsVerdict(const std::filesystem::path& archive) {
    return checks_->settle(archive);
}

Status ArchiveControl::setAction(Action action) {
    // Recorded before the run, so action() names it even after a failure.
    action_ = action;
    switch (action) {
        case Action::Extract: {
            ArchiveExtractor extractor(folder_, progress_, unpacked_);
            extractor.setHollow(hollow_);
            return extractor.run(archive_, fileSpec_);
        }
        case Action::Add: {
            ArchiveWriter writer(progress_, written_, checks_);
            writer.setJoinedLater(joinedLater_);
            return writer.run(archive_, folder_, fileSpec_, inPlace_);
        }
        case Action::None:
            break;
    }
    return Status::Ok();
}

Status ArchiveControl::extractNamed(const std::vector<std::string>& names) {
    action_ = Action::Extract;
    ArchiveExtractor extractor(folder_, progress_, unpacked_);
    extractor.setHollow(hollow_);
    return extractor.run(archive_, fileSpec_, &names);
}

void ArchiveControl::setTextsVerdicts(TextsVerdicts verdicts) {
    // Asked before the old checks are replaced: afterwards checks_ would point at a deleted object
    // and could not tell whether it was the control's own. Checks set through setTextsChecks stay
    // in use.
    const bool own = checks_ == ownChecks_.get();
    ownChecks_ = std::make_unique<TextsChecks>(std::move(verdicts));
    if (own) checks_ = ownChecks_.get();
}

void ArchiveControl::checkTexts(const std::vector<HollowFile>& files) {
    for (const auto& file : files) {
        // Hollow files with the same archive, member, size and CRC share one check.
        if (!checks_->find(file.archive, file.member, file.memberSize, file.crc)) {
            checks_->start(file.archive, file.member, file.memberSize, file.crc);
        }
    }
}

}  // namespace velmora
