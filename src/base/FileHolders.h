// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Who has a file open: the other processes whose descriptors lead to it, as far as /proc lets
// us see them (all of the user's own; everyone's for root), and how many of our own do. A
// reader that repacks a packet holds it open from its first read to its rename, so a packet
// held open is one another program may be about to put back as it was.

#include <sys/types.h>

#include <filesystem>
#include <system_error>
#include <vector>

#include "base/FileIdentity.h"

namespace velmora {

// The processes but this one with a descriptor open on the file.
std::vector<pid_t> OtherProcessesHolding(const FileIdentity& file);

// How many descriptors of this process are open on the file.
int OwnDescriptorsOn(const FileIdentity& file);

// Exchanges two files' names in one step: each name then leads to what the other did. False
// with ec set when it cannot be done (EINVAL: the file system cannot exchange; ENOENT: one of
// them is not there).
bool ExchangeFiles(const std::filesystem::path& a, const std::filesystem::path& b,
                   std::error_code& ec);

// Renames from to to only where to is free: false with ec set (EEXIST) when it is taken.
bool RenameIfFree(const std::filesystem::path& from, const std::filesystem::path& to,
                  std::error_code& ec);

}  // namespace velmora
