// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// A packet the user brings to the source list from another folder (Add..., a drop, the purged
// mail's archive): taken only when a merge into the destination could take it, so that the
// list never offers what the run would refuse for a reason known at once.

#include <filesystem>
#include <optional>

#include "app/Notice.h"

namespace velmora {

// Nothing when the file may join the sources of the destination archive; else the notice
// that says why not: no destination chosen, not a file, the destination itself, not a packet
// (with what it lacks), a packet of another name or of another system than the destination's.
std::optional<Notice> RefusalOfAddedSource(const std::filesystem::path& destination,
                                           const std::filesystem::path& file);

}  // namespace velmora
