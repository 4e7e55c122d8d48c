// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// What a purge would drop, as the front ends show it: the areas with their counts before the
// purge, then every message with its verdict, area and summary, walked in sequence so that no
// list is ever held. Built on the purge's own preview of an unpacked packet.

#include <chrono>
#include <cstddef>
#include <functional>
#include <string>

#include "base/Status.h"
#include "packet/PacketInfo.h"
#include "purge/KeepRule.h"
#include "purge/PurgePreview.h"

namespace velmora {

class PurgeForecast {
public:
    class Message {
    public:
        Message(const PacketInfo& info, const PurgePreview::Message& message)
            : info_(info), message_(message) {}
        // Index into info().areas().
        std::size_t area() const { return info_.groups()[message_.group].area; }
        const KeepVerdict& verdict() const { return message_.verdict; }
        // The message as `info` shows it (read only when asked: most are kept).
        MessageSummary shown() const;

    private:
        const PacketInfo& info_;
        const PurgePreview::Message& message_;
    };

    explicit PurgeForecast(const PurgePreview& preview) : preview_(preview) {}

    // True when keepDays makes the purge keep everything: nothing need be walked.
    static bool ChangesNothing(double keepDays);
    // keepDays as the purge's texts write it.
    static std::string DaysText(double keepDays);

    const PacketInfo& info() const { return preview_.info(); }
    // Every message the .mix announces, in .fti order; fails as the purge would.
    Status walk(double keepDays, std::chrono::year_month_day today,
                const std::function<void(const Message&)>& visit, KeepOptions keep) const;

private:
    const PurgePreview& preview_;
};

}  // namespace velmora
