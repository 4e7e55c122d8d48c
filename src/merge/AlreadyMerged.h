// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Whether a source packet has been merged into the destination already: every one of its
// messages is there, in the same area, with every .fti field but the text offset the same and
// the same text bytes. A source without messages is never taken as merged (its header, areas,
// bulletins and new-files list still count), nor one that only overlaps the destination.

#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>

#include "base/Status.h"

namespace velmora {

struct AlreadyMergedResult {
    Status status = Status::Ok();  // a file that could not be read: then merged is false
    bool merged = false;
    std::int64_t destinationMessages = 0;  // the destination's messages, when merged
};

// Compares the packet files packetId.* of the two work areas. Only the indexes are read,
// and the texts of messages whose index records match; beforeTexts (when given) is called
// first, to make the destination's texts readable, and its failure is the result's.
AlreadyMergedResult SourceAlreadyMerged(const std::filesystem::path& sourceArea,
                                        const std::filesystem::path& destinationArea,
                                        const std::string& packetId,
                                        const std::function<Status()>& beforeTexts = {});

}  // namespace velmora
