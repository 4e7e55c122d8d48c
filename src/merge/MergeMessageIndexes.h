// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The merged message indexes: .mix, .fti and .xti of both packets joined area by area.

#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>

#include "base/Status.h"
#include "merge/SourceOverlap.h"

namespace velmora {

struct IndexMergeFiles {
    std::filesystem::path sourceMix;
    std::filesystem::path sourceFti;
    std::optional<std::filesystem::path> sourceXti;  // none when the packet has no .xti
    std::filesystem::path destinationMix;
    std::filesystem::path destinationFti;
    std::optional<std::filesystem::path> destinationXti;
    std::filesystem::path outputMix;
    std::filesystem::path outputFti;
    std::filesystem::path outputXti;
    // The area lists that order the groups when the lists are not all in area order; none
    // counts as an empty list.
    std::optional<std::filesystem::path> sourceInf;
    std::optional<std::filesystem::path> destinationInf;
};

// Joins the two .mix lists by the area-ordered merge when both .inf and both .mix lists are in
// area order, reading each side's .fti and .xti straight through. Otherwise the groups follow the
// merged .inf list (MergeGroupOrder), one group per area, each side's records of a group read
// where that side's .mix puts them. Within a shared area the source's messages come first. Every
// .fti record is written as read except a source record's textOffset, which becomes
// destinationDatLength + its own textOffset: the whole source .dat is appended behind the
// destination's. Each message takes its side's next .xti pair, or two zero bytes once that side's
// .xti is missing or spent. Output ftiOffsets are 186 × the records written before.
// everyFifteen (may be empty) runs after every 15th message of one side of one area.
// The source's messages the destination holds already (overlap) are left out: their groups
// count them no more (nor, among the personal mail, those addressed to the user), their
// records and pairs are not written, the other texts' offsets follow the source's .dat as
// AppendMessageTexts appends it without the overlap's cuts, and the destination's copy of
// each gets the flags and marks of the source's pair added.
// The packets must have passed CheckPacket and CheckMergeFits.
Status MergeMessageIndexes(const IndexMergeFiles& files, std::int64_t destinationDatLength,
                           const std::function<void()>& everyFifteen,
                           const SourceOverlap& overlap = {});

}  // namespace velmora
