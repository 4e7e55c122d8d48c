// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The commands of velmora-cli. Each takes the arguments after its name and returns the exit
// status: 0 done, 1 the operation stopped or changed nothing, 2 a usage error; merge 3 when
// DEST was rebuilt but some sources were refused.

#include <string>
#include <vector>

namespace velmora {

inline constexpr int kExitSomeRefused = 3;

int MergeCommand(const std::vector<std::string>& args);
int PurgeCommand(const std::vector<std::string>& args);
// 0 when the packet could be read, 1 when not.
int InfoCommand(const std::vector<std::string>& args);
// 0 when the packet is sound, 1 when it has a fault or cannot be read.
int CheckCommand(const std::vector<std::string>& args);

// The usage text printed by --help and after a usage error.
extern const char* const kUsage;

}  // namespace velmora
