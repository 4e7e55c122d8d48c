// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The files of a folder as every part of the program sees them, and the lookup of a file by
// name without regard to case. One rule for all: a file is a regular file of the folder itself,
// not a link (whatever it points at), not a folder, and not one of our scratch files.

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace velmora {

// Scratch files and folders we create beside their final place start with this; they are never
// listed, found, packed or counted as packet files.
inline constexpr std::string_view kScratchPrefix = ".velmora-";

bool IsScratchName(std::string_view name);

// Names of the folder's files, sorted by byte value. An unreadable or missing folder gives an
// empty list.
std::vector<std::string> ListAreaFiles(const std::filesystem::path& folder);

// The file whose name equals name without regard to case: the exact spelling when it is there,
// else the first spelling in byte order.
std::optional<std::string> FindAreaFile(const std::filesystem::path& folder, std::string_view name);
// The same for several names, with one reading of the folder however many files it holds.
std::vector<std::optional<std::string>> FindAreaFiles(const std::filesystem::path& folder,
                                                      const std::vector<std::string>& names);
// The folder's files whose names equal name without regard to case but are not name itself, in
// byte order: what must go once name is in place, so that the folder holds one spelling.
std::vector<std::string> OtherSpellings(const std::filesystem::path& folder, std::string_view name);

}  // namespace velmora
