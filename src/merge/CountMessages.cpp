// SPDX-License-Identifier: GPL-3.0-or-later
#include "merge/CountMessages.h"

#include <string>

#include "packet/RecordIo.h"

namespace velmora {
namespace {

// Reads each .mix once from front to back and adds its groups' message totals to a single counter,
// the source's file first. The counter starts at zero, and a failed read leaves in it whatever was
// added up to then.
Status addTotals(const std::filesystem::path& path, std::int64_t& count) {
    InputFile mix(path);
    MixRecord record;
    for (;;) {
        switch (ReadMixRecord(mix, record)) {
            case ReadResult::Record:
                count += record.totalMessages();
                // Goes on with the for loop; only the end of the file or a failure leaves it.
                continue;
            case ReadResult::EndOfFile:
                return Status::Ok();
            case ReadResult::Failed:
                return Status::Fail("cannot read " + path.string());
        }
    }
}

}  // namespace

Status CountMessages(const std::filesystem::path& sourceMix,
                     const std::filesystem::path& destinationMix, std::int64_t& count) {
    count = 0;
    if (auto s = addTotals(sourceMix, count); !s) return s;
    return addTotals(destinationMix, count);
}

}  // namespace velmora
