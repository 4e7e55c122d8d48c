// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Where a run put the messages of the packet as it found it: runs of messages that kept their
// order, each as its first new index, its first old index and its length. Indexes count the
// messages in the order of the .fti, which is the order of the .xti pairs. A map is a text
// file of one run a line, in the order of the new index, written and read as it goes, so that
// it takes no memory however many runs it has.

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "base/Status.h"

namespace velmora {

struct MessageRun {
    std::int64_t newStart = 0;
    std::int64_t oldStart = 0;
    std::int64_t count = 0;
    bool operator==(const MessageRun&) const = default;
};

class MessageMapWriter {
public:
    explicit MessageMapWriter(const std::filesystem::path& file);
    // A run, behind the runs before it; joined to the last one when it follows on.
    void add(const MessageRun& run);
    // The next message of the packet as it was: kept (it takes the next new index) or not.
    void judged(bool kept);
    // Everything written; a failure (Io) when the file could not be.
    Status close();

private:
    void flush();

    std::filesystem::path file_;
    std::ofstream out_;
    std::optional<MessageRun> open_;
    std::int64_t old_ = 0;  // messages judged
    std::int64_t new_ = 0;  // of them, kept
};

class MessageMapReader {
public:
    explicit MessageMapReader(const std::filesystem::path& file);
    // The next run; nothing at the end or on a line that is no run (then failed()).
    std::optional<MessageRun> next();
    bool failed() const { return failed_; }

private:
    std::ifstream in_;
    bool failed_ = false;
    std::int64_t lastEnd_ = 0;
};

// A .mix's areas in order: the area number's text and its message count.
struct AreaCount {
    std::string number;
    std::int64_t messages = 0;
};
// Nothing when the .mix cannot be read; a partial record at its end counts as its end.
std::optional<std::vector<AreaCount>> ReadAreaCounts(const std::filesystem::path& mix);

// The map of a merge, from the .mix before and after it: every pass puts the source's messages
// of an area first, so an area's messages of before are its last ones, in their order. False
// when after cannot come from before so (an area with fewer messages than it had).
bool MapMergedAreas(const std::vector<AreaCount>& before, const std::vector<AreaCount>& after,
                    MessageMapWriter& map);

// Writes out (count pairs): for each message of the map, the pair at its old index in old;
// for every other message (added by the run), the pair at its own index in added. Pairs past
// the end of a file are two zero bytes.
Status ApplyMessageMap(const std::filesystem::path& mapFile, const std::filesystem::path& old,
                       const std::filesystem::path& added, std::int64_t count,
                       const std::filesystem::path& out);

}  // namespace velmora
