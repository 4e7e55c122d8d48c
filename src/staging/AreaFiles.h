#pragma once
// Small file-system helpers shared by the work areas and the archive control: listing the
// plain files of a folder, our own scratch files, member names reduced to bare file names,
// and a rename that the fault injector can fail.

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

namespace velmora {

// Scratch files we create beside their final place start with this; they are never listed,
// packed or counted as packet files.
inline constexpr std::string_view kScratchPrefix = ".velmora-";

bool IsScratchName(std::string_view name);

// Names of the regular files directly in the folder (no links, no folders, no scratch
// files), sorted by byte value. An unreadable or missing folder gives an empty list.
std::vector<std::string> ListAreaFiles(const std::filesystem::path& folder);

// The first listed file whose name equals name without regard to case; an exact match wins.
std::optional<std::string> FindAreaFile(const std::filesystem::path& folder, std::string_view name);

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

// Removes a file if it is there; errors ignored.
void RemoveQuietly(const std::filesystem::path& file);

}  // namespace velmora
