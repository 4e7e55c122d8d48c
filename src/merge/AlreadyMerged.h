// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Which messages of a source packet the destination holds already: a message is there when the
// destination holds, in the same area, one with every .fti field but the text offset the same
// and the same text bytes. Each message of the destination stands for one of the source's at
// most, so that a message the source holds twice (its host sent it so) is kept twice unless
// the destination holds it twice as well. The source is merged already when every one of its
// messages is there; a source without messages never is (its header, areas, bulletins and
// new-files list still count).

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "base/Status.h"
#include "base/TextSource.h"
#include "merge/SourceOverlap.h"

namespace velmora {

// One area of the source, as its .mix lists it (its groups of one number together).
struct SourceAreaCount {
    std::string number;  // the area number text, without its padding
    std::int64_t messages = 0;
    std::int64_t leftOut = 0;  // of those, there already
};

struct AlreadyMergedResult {
    Status status = Status::Ok();  // a file that could not be read: then merged is false
    bool merged = false;                   // every message of the source is there
    std::int64_t sourceMessages = 0;       // the source's messages
    std::int64_t destinationMessages = 0;  // the destination's messages
    SourceOverlap overlap;                 // the source's messages there already
    std::vector<SourceAreaCount> areas;    // in the order of the source's .mix
};

// Compares the packet files packetId.* of the two work areas. The source's index is held, the
// destination's only walked (twice at most), so that memory follows the source alone. Texts
// are read only for messages whose index records match, 64 KiB at a time; beforeTexts (when
// given) is called before the first, to make the destination's texts readable, and its failure
// is the result's. streamedTexts (when given) is asked first: a source that only goes forward
// of the destination's texts (the .dat's first size() bytes), read in the order the texts lie,
// in place of the .dat; when it gives none, beforeTexts and the .dat are used.
using StreamedTexts = std::function<std::unique_ptr<TextSource>()>;
AlreadyMergedResult SourceAlreadyMerged(const std::filesystem::path& sourceArea,
                                        const std::filesystem::path& destinationArea,
                                        const std::string& packetId,
                                        const std::function<Status()>& beforeTexts = {},
                                        const StreamedTexts& streamedTexts = {});

}  // namespace velmora
