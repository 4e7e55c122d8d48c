// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The merged list of new files: the source's list, a separator block, the destination's list.

#include <filesystem>
#include <optional>
#include <string_view>

#include "base/Status.h"

namespace velmora {

inline constexpr std::string_view kEndOfFilesLine =
    "================= VELMORA: END OF FILES IN CURRENT PACKET ======================";
static_assert(kEndOfFilesLine.size() == 80);
inline constexpr int kSeparatorBlankLines = 3;  // before and after the line

// Writes outputList: every line of the source's list, three empty lines, kEndOfFilesLine, three
// empty lines, every line of the destination's list. A line ends at CR, CR LF, a lone LF or the
// end of the file; each line is written followed by CR LF. A missing list (none, or no such file)
// counts as empty; a list that exists but cannot be read fails the step.
Status JoinNewFilesLists(const std::optional<std::filesystem::path>& sourceList,
                         const std::optional<std::filesystem::path>& destinationList,
                         const std::filesystem::path& outputList);

}  // namespace velmora
