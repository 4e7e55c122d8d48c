// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Takes over the bulletin files that the source header names for the reader.

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "packet/InfHeader.h"
#include "base/Status.h"

namespace velmora {

// The file name a 13-byte readerFiles entry names: its bytes up to the first zero byte. None for
// an empty entry, an entry with no zero byte, a name that is not a bare file name (a path
// separator, a drive, "." or ".."), and a name of the packet's own files (packetId + .inf, .mix,
// .fti, .dat, .xti and newfiles.bw, in any case), which the merge writes itself.
std::optional<std::string> ReaderFileName(std::string_view entry, std::string_view packetId);

// Copies each reader file that the header names from the source area to the destination area,
// replacing a file of that name in any case: the copy goes in under a scratch name and is
// renamed over the file of its own spelling, and only then do the other spellings go, so a
// failed copy or rename leaves the destination's file as it was. A file the source does not
// hold is passed over quietly. Fails at the first copy or rename that fails (the files copied
// before it stay). The names copied are added to copied, when given.
Status CopyReaderFiles(const InfHeader& sourceHeader, const std::filesystem::path& sourceArea,
                       const std::filesystem::path& destinationArea, std::string_view packetId,
                       std::vector<std::string>* copied = nullptr);

// Copies from into folder as name through a scratch name (never packed) renamed over it, so a
// failure never leaves half a file there; a file of that exact name is replaced.
Status CopyFileInto(const std::filesystem::path& from, const std::filesystem::path& folder,
                    const std::string& name);

}  // namespace velmora
