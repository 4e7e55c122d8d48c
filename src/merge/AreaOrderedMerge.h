// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The rule by which the Merge joins two lists of records that carry area numbers (the .inf's area
// records and the .mix's groups): by ascending area number value, an area both lists hold taken
// once. Records whose values are equal but whose texts differ are ordered by their 6 text bytes,
// smaller first, so every record is taken exactly once and both lists come out in one order.

#include <optional>
#include <string_view>

namespace velmora {

enum class AreaTake {
    Destination,  // the destination's current record alone
    Both,         // the same area on both sides: one output record, the source's first
    Source,       // the source's current record alone
};

// What the merge takes next, given each side's current area number text (nullopt when that side
// is exhausted). At least one side must be present.
AreaTake NextAreaTake(std::optional<std::string_view> source,
                      std::optional<std::string_view> destination);

}  // namespace velmora
