// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/PurgeForecast.h"

#include "purge/KeepDays.h"

namespace velmora {

// Presents a purge preview to the front ends, mostly by forwarding. walk() wraps each message the
// preview yields in a temporary Message, which holds references only and is meant for use within
// the visitor's call; shown() builds the summary from the record when asked.
MessageSummary PurgeForecast::Message::shown() const {
    return PacketInfo::Describe(info_.areas()[area()].number, message_.record);
}

bool PurgeForecast::ChangesNothing(double keepDays) {
    return PurgeChangesNothing(keepDays);
}

std::string PurgeForecast::DaysText(double keepDays) {
    return FormatDays(keepDays);
}

Status PurgeForecast::walk(double keepDays, std::chrono::year_month_day today,
                           const std::function<void(const Message&)>& visit,
                           KeepOptions keep) const {
    const PacketInfo& info = preview_.info();
    return preview_.walk(
        keepDays, today,
        [&](const PurgePreview::Message& message) { visit(Message(info, message)); }, keep);
}

}  // namespace velmora
