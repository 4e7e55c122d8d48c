// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// What the gauge shows while a Merge or a Purge runs: one bar for the whole operation, from
// the first packet's unpacking to the end of the archive's writing. The operation reports its
// steps as it goes; the bar only moves forward, and it is full only once the operation has
// completed.
//
// The bar is cut into one share per packet to unpack and process, then one share for writing
// the archive. Within a packet's share, unpacking comes first, then the operation's own count
// (its gauge value of its gauge maximum). Steps that report no measure (unpacking, writing)
// advance a little at each sign of life, ever more slowly, so that they never reach their end
// before the next step begins; the unpacking and writing shares follow bytes unpacked or
// written of all there are instead as soon as the archive code reports them.

#include <cstdint>

namespace velmora {

class OperationProgress {
public:
    // The gauge's maximum while an operation runs.
    static constexpr int kScale = 1000;

    // A new operation with this many packets to process (at least 1 is assumed).
    void begin(int packets);
    bool active() const { return active_; }

    void packetStarted();                  // a packet's unpacking and checking begins
    void counted(int value, int maximum);  // the operation's own gauge for this packet
    void writingStarted();                 // the archive is being written
    void written(std::int64_t done, std::int64_t total);  // bytes of the archive written
    // Bytes of an archive unpacked: the packet's during its unpacking; before the first
    // packet, the destination's, within the first half of that packet's unpacking.
    void unpacked(std::int64_t done, std::int64_t total);
    void tick();                                          // a sign of life without a measure
    // The operation is over; a completed one fills the bar.
    void finish(bool completed);

    // 0 to kScale; below kScale until the operation has completed.
    int value() const { return value_; }

private:
    enum class Step { Waiting, Unpacking, Counting, Writing };

    // Share of the bar before the writing step.
    static constexpr double kPacketsShare = 0.7;
    // Part of a packet's share taken by its unpacking.
    static constexpr double kUnpackShare = 0.2;

    void show(double withinStep);
    void raiseTo(double fraction);

    bool active_ = false;
    int packets_ = 1;
    int packet_ = -1;  // index of the packet in progress
    Step step_ = Step::Waiting;
    double withinStep_ = 0.0;
    int value_ = 0;
};

}  // namespace velmora
