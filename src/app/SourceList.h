// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The source packet list's contents and its selection count.

#include <string>
#include <vector>

namespace velmora {

// The folder's regular, non-hidden files whose names match the pattern (ignoring case),
// sorted by name. An unreadable folder gives no entries.
std::vector<std::string> ListSourcePackets(const std::string& folder, const std::string& pattern);
// Label4 after a count: "(", the count with its leading blank, " Sel.)".
std::string SelectionCountText(int count);
// The list's pattern for the destination packet (see SourcePatternForDestination).
std::string SourcePattern(const std::string& destinationPacket, bool noneAsNonePattern);

}  // namespace velmora
