// SPDX-License-Identifier: GPL-3.0-or-later
#include "merge/AreaOrderedMerge.h"

#include "merge/AreaNumber.h"

namespace velmora {

AreaTake NextAreaTake(std::optional<std::string_view> source,
                      std::optional<std::string_view> destination) {
    if (!source) return AreaTake::Destination;
    if (!destination) return AreaTake::Source;
    const auto s = AreaNumberValue(*source);
    const auto d = AreaNumberValue(*destination);
    if (s > d) return AreaTake::Destination;
    if (s < d) return AreaTake::Source;
    // Equal values: the same area only when the texts are equal; otherwise the smaller text
    // first (string_view compares bytes as unsigned through char_traits).
    const int order = source->compare(*destination);
    if (order == 0) return AreaTake::Both;
    return order < 0 ? AreaTake::Source : AreaTake::Destination;
}

}  // namespace velmora
