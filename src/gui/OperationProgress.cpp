// SPDX-License-Identifier: GPL-3.0-or-later
#include "gui/OperationProgress.h"

#include <algorithm>
#include <cmath>

namespace velmora {
namespace {

// How far each sign of life moves a step without a measure: this part of what is left.
constexpr double kCreep = 1.0 / 12;
// Part of the first packet's unpacking share that the destination's unpacking may fill.
constexpr double kDestinationPart = 0.5;

}  // namespace

// Resets everything a former run left behind. packets_ is at least 1 because the shares are
// divided by it, and packet_ starts at -1 so that the first packetStarted makes it 0.
void OperationProgress::begin(int packets) {
    active_ = true;
    packets_ = std::max(packets, 1);
    packet_ = -1;
    step_ = Step::Waiting;
    withinStep_ = 0.0;
    value_ = 0;
}

void OperationProgress::packetStarted() {
    if (!active_) return;
    // The index stops at the last packet, so more starts than announced can't push the bar into
    // the writing share.
    packet_ = std::min(packet_ + 1, packets_ - 1);
    step_ = Step::Unpacking;
    show(0.0);
}

void OperationProgress::counted(int value, int maximum) {
    // Once writing has begun a late count is dropped, as it would set the step back. A count that
    // arrives while still waiting opens the first packet itself.
    if (!active_ || step_ == Step::Writing) return;
    if (step_ == Step::Waiting) packetStarted();
    step_ = Step::Counting;
    const double done =
        maximum > 0 ? std::clamp(static_cast<double>(value) / maximum, 0.0, 1.0) : 0.0;
    show(done);
}

void OperationProgress::writingStarted() {
    if (!active_) return;
    step_ = Step::Writing;
    show(0.0);
}

void OperationProgress::written(std::int64_t done, std::int64_t total) {
    if (!active_) return;
    if (step_ != Step::Writing) writingStarted();
    if (total > 0) show(std::clamp(static_cast<double>(done) / total, 0.0, 1.0));
}

void OperationProgress::unpacked(std::int64_t done, std::int64_t total) {
    if (!active_ || total <= 0) return;
    const double fraction = std::clamp(static_cast<double>(done) / total, 0.0, 1.0);
    switch (step_) {
        case Step::Waiting:
            // Goes straight to raiseTo, since show does nothing while waiting. With two packets
            // the limit is 0.7 / 2 * 0.2 * 0.5 = 0.035 of the bar.
            raiseTo(kPacketsShare / packets_ * kUnpackShare * kDestinationPart * fraction);
            return;
        case Step::Unpacking:
            show(fraction);
            return;
        case Step::Counting:
        case Step::Writing:
            return;  // a small unpack (the reader's marks) within a step that has its measure
    }
}

void OperationProgress::tick() {
    if (!active_) return;
    switch (step_) {
        case Step::Waiting:
        case Step::Counting:
            return;  // nothing is known to have moved
        case Step::Unpacking:
        case Step::Writing:
            // Adds a twelfth of what is left: from 0 to about 0.083, then to about 0.160. It
            // starts from withinStep_, so it carries on from the last measured fraction too.
            show(withinStep_ + (1.0 - withinStep_) * kCreep);
            return;
    }
}

// An operation that did not complete leaves the bar where it stood. Later reports are ignored
// until begin is called again.
void OperationProgress::finish(bool completed) {
    if (completed) value_ = kScale;
    active_ = false;
}

// Maps a fraction of the current step to a fraction of the whole bar. The second of two packets,
// half counted, gives 0.35 + 0.35 * (0.2 + 0.8 * 0.5) = 0.56.
void OperationProgress::show(double withinStep) {
    withinStep_ = withinStep;
    const double packetShare = kPacketsShare / packets_;
    const double packetStart = packetShare * std::max(packet_, 0);
    switch (step_) {
        case Step::Waiting:
            return;
        case Step::Unpacking:
            raiseTo(packetStart + packetShare * kUnpackShare * withinStep);
            return;
        case Step::Counting:
            raiseTo(packetStart + packetShare * (kUnpackShare + (1.0 - kUnpackShare) * withinStep));
            return;
        case Step::Writing:
            raiseTo(kPacketsShare + (1.0 - kPacketsShare) * withinStep);
            return;
    }
}

// The cap of kScale - 1 leaves the full value to finish alone. Taking the maximum keeps the bar
// from falling back when a new step or a lower measure maps to less than is shown.
void OperationProgress::raiseTo(double fraction) {
    const int shown = std::min(static_cast<int>(std::floor(fraction * kScale)), kScale - 1);
    value_ = std::max(value_, shown);
}

}  // namespace velmora
