// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The reader's flags and marks of a source whose every message the destination holds already:
// what the source's copies carry and the destination's lack is added to the destination's
// .xti, never anything taken away.

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>

#include "base/Status.h"
#include "merge/SourceOverlap.h"

namespace velmora {

struct JoinedFlags {
    Status status = Status::Ok();
    // The destination's .xti with the source's flags added, in outputArea, under the name the
    // destination's has (or a new one's); none when the source adds nothing.
    std::optional<std::string> written;
};

// Reads packetId's .xti of destinationArea (two zero bytes for each of its messages it holds
// no pair for) and writes one pair for each of messages into outputArea, when any changes.
JoinedFlags JoinReaderFlags(const std::filesystem::path& destinationArea,
                            const std::filesystem::path& outputArea, const std::string& packetId,
                            std::int64_t messages, const SourceOverlap& overlap);

}  // namespace velmora
