// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The number of messages the merged packet will hold.

#include <cstdint>
#include <filesystem>

#include "base/Status.h"

namespace velmora {

// The sum of totalMessages over both .mix files (every message of both packets is carried over).
// A partial record at the end of a .mix ends it.
Status CountMessages(const std::filesystem::path& sourceMix,
                     const std::filesystem::path& destinationMix, std::int64_t& count);

}  // namespace velmora
