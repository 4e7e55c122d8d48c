// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// What a packet archive holds, in the two numbers a user weighs before one packet replaces
// another: its messages and the date of its newest one. Read from the archive's .inf, .mix and
// .fti; the texts are never read.

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>

namespace velmora {

struct PacketHoldings {
    std::int64_t messages = 0;
    std::string newest;  // the newest message's date as the packet writes it; empty: none dated
};

// nullopt when the archive cannot be read as a packet. Ages are counted to today, which
// settles the century of a two-digit year as the purge settles it.
std::optional<PacketHoldings> ReadPacketHoldings(const std::filesystem::path& archive,
                                                 std::chrono::year_month_day today);

}  // namespace velmora
