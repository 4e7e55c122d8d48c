// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Small file-system helpers shared by the work areas and the archive control: our own scratch
// files, member names reduced to bare file names, and a rename that the fault injector can fail.
// The listing and lookup of a folder's files are in packet/FolderFiles.h.

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <system_error>

#include "base/FolderFiles.h"

namespace velmora {

// Creates a new, empty scratch file in the folder whose name ends in suffix.
std::optional<std::filesystem::path> MakeScratchFile(const std::filesystem::path& folder,
                                                     std::string_view suffix);

// The file-name part of an archive member's name: everything after the last '/', '\' or
// ':' (so folders, "..", drives and roots fall away). Empty when nothing usable is left.
std::string BareName(std::string_view memberName);

// Renames (replacing the target). Counts as one Rename for the fault injector.
bool RenameFile(const std::filesystem::path& from, const std::filesystem::path& to);
// The same, telling why it failed.
bool RenameFile(const std::filesystem::path& from, const std::filesystem::path& to,
                std::error_code& ec);

// Removes a file, telling why it could not. Counts as one Remove for the fault injector.
bool RemoveFile(const std::filesystem::path& file, std::error_code& ec);

// Removes a file if it is there; errors ignored.
void RemoveQuietly(const std::filesystem::path& file);

}  // namespace velmora
