// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The packets of the destination's system that lie beside it, in the order they were made:
// what `velmora-cli merge --all` merges and the window's source list shows first. Hosts name
// their packets by weekday (.MO1 .TU1 ...), so the names say nothing of their order; the
// newest message date does, the file's time where dates cannot be read.

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace velmora {

struct PacketInOrder {
    std::string name;                   // in the destination's folder
    std::int64_t messages = 0;          // the packet's message count
    std::optional<std::string> newest;  // its newest message's date as written; none unread
};

// Every file in destination's folder named with its packet id that is a packet of the same
// system (its members bear the id, its header the destination's system name): not the
// destination itself, not one of leftAside (the purge's archive), not a reply packet (.new,
// .rep), not a file that is no packet. Ordered by the day of the newest message (read against
// today; a packet whose dates cannot be read counts by its file's time), then by the file's
// time, then by name, each file once however many names lead to it.
std::vector<PacketInOrder> PacketsInOrderMade(const std::filesystem::path& destination,
                                              const std::vector<std::filesystem::path>& leftAside,
                                              std::chrono::year_month_day today);

// One entry of the window's source list: the file's name, and its newest message's date and
// message count (as "DATE (COUNT)") when it is a packet of the destination's system.
struct ListedSource {
    std::string name;
    std::string label;  // empty when the packet's dates cannot be read, or it is none
};

// The source list for the destination (its file name in folder): first the packets
// PacketsInOrderMade finds with a readable date, in that order, each with its label; then every
// other file the pattern lists (the destination too), by name, as the list has always been.
std::vector<ListedSource> SourceListInOrderMade(const std::filesystem::path& folder,
                                                const std::string& pattern,
                                                const std::string& destination,
                                                const std::vector<std::filesystem::path>& leftAside,
                                                std::chrono::year_month_day today);

}  // namespace velmora
