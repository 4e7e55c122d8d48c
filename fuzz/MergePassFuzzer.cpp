// SPDX-License-Identifier: GPL-3.0-or-later
// One Merge pass on two fuzzed packets. Whatever the bytes: a pass that does not merge leaves
// the destination's files exactly as they were; a pass that merges gives a packet that
// MemoryPacket can read, holding every message of both packets once, unchanged but for where
// its text lies, with the .dat the destination's followed by the source's.

#include <algorithm>
#include <cstdint>
#include <map>
#include <string>

#include "Expect.h"
#include "FuzzInput.h"
#include "MemoryPacket.h"
#include "PacketFiles.h"
#include "Scratch.h"
#include "merge/MergePass.h"

namespace velmora::fuzz {
namespace {

namespace fs = std::filesystem;

std::vector<MemoryPacket::Message> Sorted(std::vector<MemoryPacket::Message> messages) {
    std::sort(messages.begin(), messages.end());
    return messages;
}

}  // namespace
}  // namespace velmora::fuzz

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace velmora;
    using namespace velmora::fuzz;
    const FuzzInput input(data, size);
    const std::uint8_t options = input.option(0);
    const PacketBytes source = PacketFiles::FromInput(input, 0, (options & 1) == 0);
    const PacketBytes destination =
        PacketFiles::FromInput(input, kFilesPerPacket, (options & 2) == 0);
    const auto work1 = Scratch::Fresh("work1");
    const auto work2 = Scratch::Fresh("work2");
    const auto work3 = Scratch::Fresh("work3");
    PacketFiles::Write(source, work1, (options & 4) != 0);
    PacketFiles::Write(destination, work2, (options & 8) != 0);
    // A bulletin the source header may name, and one the destination already holds.
    Scratch::WriteFile(work1 / "bull.1", "source bulletin");
    if (options & 16) Scratch::WriteFile(work2 / "BULL.1", "destination bulletin");
    const auto before = Scratch::Snapshot(work2);

    TransferBuffer buffer;
    std::int32_t counted = -1;
    MergePassHooks hooks;
    hooks.counted = [&](std::int32_t count) { counted = count; };
    const MergePassResult result = RunMergePass(work1, work2, work3, kFuzzPacketId, buffer, hooks);

    const MemoryPacket s(source);
    const MemoryPacket d(destination);
    VELMORA_EXPECT(result.outcome != MergePassOutcome::Failed,
                   "a pass failed without any I/O error");
    if (result.outcome != MergePassOutcome::Merged) {
        VELMORA_EXPECT(Scratch::Snapshot(work2) == before,
                       "a pass that did not merge changed the destination");
        if (!s.takeable()) {
            VELMORA_EXPECT(result.outcome == MergePassOutcome::SourceInvalid,
                           "a damaged source was not refused as such");
        } else if (!d.takeable()) {
            VELMORA_EXPECT(result.outcome == MergePassOutcome::DestinationInvalid,
                           "a damaged destination was not refused as such");
        } else {
            VELMORA_EXPECT(result.outcome == MergePassOutcome::SourceTooLarge,
                           "two sound packets were refused");
        }
        return 0;
    }

    VELMORA_EXPECT(s.takeable() && d.takeable(), "a damaged packet was merged");
    VELMORA_EXPECT(counted == result.messageCount, "the count told is not the count merged");
    VELMORA_EXPECT(result.messageCount == s.announced() + d.announced(),
                   "the merged count is wrong");

    // Nothing but the .dat (and the bulletin) changes in work2 during a pass.
    auto after = Scratch::Snapshot(work2);
    for (const auto& [name, bytes] : before) {
        if (name == "BULL.1") continue;  // the source's bull.1 replaces it, whatever its case
        const auto it = after.find(name);
        VELMORA_EXPECT(it != after.end(), "a destination file vanished");
        const bool dat =
            name.size() == 12 && (name.substr(8) == ".dat" || name.substr(8) == ".DAT");
        if (dat) {
            VELMORA_EXPECT(it->second == bytes + *source.dat, "the texts were not appended whole");
        } else {
            VELMORA_EXPECT(it->second == bytes, "a destination file changed in work2");
        }
    }

    const PacketBytes mergedBytes = PacketFiles::Read(work3, work2);
    const MemoryPacket merged(mergedBytes);
    VELMORA_EXPECT(merged.takeable(), "the merged packet is damaged");
    VELMORA_EXPECT(merged.announced() == result.messageCount,
                   "the merged .mix does not count its messages");
    VELMORA_EXPECT(mergedBytes.xti &&
                       mergedBytes.xti->size() == 2 * static_cast<std::size_t>(result.messageCount),
                   "the merged .xti does not hold one pair per message");
    auto both = s.messages();
    both.insert(both.end(), d.messages().begin(), d.messages().end());
    VELMORA_EXPECT(Sorted(merged.messages()) == Sorted(both),
                   "a message was lost, doubled or changed");
    // Each group's ftiOffset is 186 times the records before it.
    std::uint32_t records = 0;
    for (std::size_t g = 0; g < merged.groups().size(); ++g) {
        VELMORA_EXPECT(MemoryPacket::Long(*mergedBytes.mix, g * 14 + 10) == 186 * records,
                       "a merged ftiOffset is wrong");
        records += static_cast<std::uint32_t>(merged.groups()[g].second);
    }
    return 0;
}
