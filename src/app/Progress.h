// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// How far an operation has come: its step, the source packet it is on and, for the steps that
// count messages, how many of them are done.

#include <cstdint>
#include <string>
#include <string_view>

#include "app/Language.h"
#include "app/Texts.h"

namespace velmora {

enum class Step {
    Validating,  // the destination chooser checks the chosen packet
    Unpacking,   // a packet is unpacked and checked
    Merging,     // a source's messages are merged: done of total counted
    Purging,     // the destination's messages are judged: done of total counted
    Writing,     // the destination archive is rebuilt
    Done,        // the operation has done its work
};

struct Progress {
    Step step = Step::Done;
    int packet = 0;  // the Merge's source packet, n of packets; 0 of 0 outside a Merge's pass
    int packets = 0;
    std::int64_t done = 0;  // messages processed, of total (Merging and Purging)
    std::int64_t total = 0;
    // Purging, once every message is judged: how far the work that follows has come (the kept
    // texts' last pieces deflated, the purged messages saved), of kFinishingScale; -1 before.
    static constexpr int kFinishingScale = 1000;
    int finishing = -1;
};

// The status text of a step.
Text StepText(Step step);
// "Packet n of m." in the language.
std::string PacketOrdinalText(int packet, int packets, const Language& language);

}  // namespace velmora
