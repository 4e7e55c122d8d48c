// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Names taken from a packet archive's file name.

#include <string>
#include <string_view>

namespace velmora {

// The name up to, not including, its first dot; the whole name when it has no dot.
std::string PacketId(std::string_view fileName);
// The name up to and including its first dot; empty when it has no dot.
std::string PacketPrefix(std::string_view fileName);
// The source list's pattern for a destination: PacketId + ".*" (PacketPrefix + "*" when the
// name has a dot); for no destination ("*")
// "NONE.*" where start-up and the destination chooser set it, else the empty pattern.
std::string SourcePatternForDestination(std::string_view destination, bool noneAsNonePattern);

}  // namespace velmora
