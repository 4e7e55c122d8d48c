// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Where the work directory points on the first start, before the user has chosen one: where
// the packets most likely are.

#include <filesystem>

namespace velmora {

// The PacketDir of the user's ~/.mmailrc when MultiMail is set up and it exists, else
// ~/bluewave when it exists, else the home folder itself.
std::filesystem::path FirstWorkDirectory(const std::filesystem::path& home);

}  // namespace velmora
