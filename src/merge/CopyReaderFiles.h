#pragma once
// Takes over the bulletin files that the source header names for the reader.

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "packet/InfHeader.h"

namespace velmora {

// The file name a 13-byte readerFiles entry names: its bytes up to the first zero byte. None for
// an empty entry, an entry with no zero byte, a name that is not a bare file name (a path
// separator, a drive, "." or ".."), and a name of the packet's own files (packetId + .inf, .mix,
// .fti, .dat, .xti and newfiles.bw, in any case), which the merge writes itself.
std::optional<std::string> ReaderFileName(std::string_view entry, std::string_view packetId);

// Copies each reader file that the header names from the source area to the destination area,
// replacing a file of that name in any case. A file the source does not hold, or that cannot be
// copied, is passed over quietly; a failed copy leaves the destination's file as it was.
// Returns the names copied.
std::vector<std::string> CopyReaderFiles(const InfHeader& sourceHeader,
                                         const std::filesystem::path& sourceArea,
                                         const std::filesystem::path& destinationArea,
                                         std::string_view packetId);

}  // namespace velmora
