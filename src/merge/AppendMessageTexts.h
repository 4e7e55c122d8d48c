// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The source's message texts appended, in place, to the destination's text file.

#include <cstdint>
#include <filesystem>
#include <vector>

#include "base/Status.h"
#include "base/TransferBuffer.h"
#include "merge/SourceOverlap.h"

namespace velmora {

// Appends the whole source .dat, byte for byte, behind the destination .dat's last byte, at most
// 65400 bytes at a time through the buffer, but for the cuts (in order, apart from one another:
// the texts of messages left out). On failure the destination may hold part of the texts: the
// caller cuts it back with CutFileBack.
Status AppendMessageTexts(const std::filesystem::path& sourceDat,
                          const std::filesystem::path& destinationDat, TransferBuffer& buffer,
                          const std::vector<SourceOverlap::Span>& cuts = {});

// Shortens the file to its former length, undoing an append.
Status CutFileBack(const std::filesystem::path& file, std::uint64_t length);

}  // namespace velmora
