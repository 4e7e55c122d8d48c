// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/PacketHoldings.h"

#include <limits>

#include "app/PacketInfoReader.h"
#include "purge/MessageAge.h"

namespace velmora {

// Reads the packet's .inf and .mix for the message count, then walks its index once for the date
// with the smallest age. A walk that fails gives up the count as well.
std::optional<PacketHoldings> ReadPacketHoldings(const std::filesystem::path& archive,
                                                 std::chrono::year_month_day today) {
    PacketInfoReader reader;
    if (!reader.read(archive)) return std::nullopt;
    PacketHoldings holdings;
    holdings.messages = reader.info().totalMessages();
    // Starts above any age, so the first dated message is taken; of equal ages the first met
    // stays.
    int youngest = std::numeric_limits<int>::max();
    const Status walked = reader.forEachMessage([&](const MessageSummary& message) {
        const auto age = differenza(message.date, today);
        // An undated message tells nothing of how new the packet is.
        if (!age || *age == kUndatedMessageAge || *age >= youngest) return;
        youngest = *age;
        holdings.newest = message.date;
    });
    if (!walked) return std::nullopt;
    return holdings;
}

}  // namespace velmora
