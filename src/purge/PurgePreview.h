// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// What a purge would drop from an unpacked packet, told without writing anything: the .mix and
// the .fti are walked in sequence as the message filter walks them, and every message is judged
// by the filter's own rule (JudgeMessage).

#include <chrono>
#include <cstddef>
#include <filesystem>
#include <functional>
#include <string>

#include "base/Status.h"
#include "packet/FtiRecord.h"
#include "packet/PacketInfo.h"
#include "purge/KeepRule.h"

namespace velmora {

class PurgePreview {
public:
    struct Message {
        std::size_t group;  // index into info().groups(), in .mix order
        const FtiRecord& record;
        KeepVerdict verdict;
    };

    // Reads packetId's .inf (for the areas' tags and titles; one that is missing or short gives
    // no names) and .mix from the folder, names matched as the filter matches them. Fails when
    // the .mix cannot be read.
    Status open(const std::filesystem::path& folder, const std::string& packetId);

    // The areas and the .mix groups, with their counts before the purge.
    const PacketInfo& info() const { return info_; }

    // Hands over every message the .mix announces, in .fti order, with its verdict (the reader's
    // marks read from the .xti when keep asks for them). Fails, as the filter does, when the
    // .fti cannot be read or holds fewer records than announced.
    Status walk(double keepDays, std::chrono::year_month_day today,
                const std::function<void(const Message&)>& visit, KeepOptions keep = {}) const;

private:
    std::filesystem::path folder_;
    std::string packetId_;
    PacketInfo info_;
};

}  // namespace velmora
