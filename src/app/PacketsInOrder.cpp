// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/PacketsInOrder.h"

#include <algorithm>
#include <set>
#include <system_error>

#include "app/PacketInfoReader.h"
#include "app/SourceList.h"
#include "base/FileIdentity.h"
#include "base/NameCase.h"
#include "purge/MessageAge.h"

namespace velmora {

namespace fs = std::filesystem;

namespace {

// Finds the packets that lie beside a destination and belong to it, and puts them in order from
// oldest to newest. Each one is opened and its index walked for its newest message; the day of
// that message, or else of the file, becomes the sort key. Candidate holds the keys beside the
// result, and only the result is returned. SourceListInOrderMade builds on this order to arrange
// the names a pattern lists.
struct Candidate {
    PacketInOrder packet;
    std::int64_t day = 0;                   // of the newest message, or of the file's time
    fs::file_time_type time;                // the file's
};

// Only the last extension counts, in any case; a name without a dot is no reply packet.
bool IsReplyPacket(const std::string& name) {
    const auto dot = name.rfind('.');
    if (dot == std::string::npos) return false;
    const std::string extension = name.substr(dot);
    return EqualsIgnoreCase(extension, ".new") || EqualsIgnoreCase(extension, ".rep");
}

// Days since 1970-01-01, the same count as the overload for file times, so that both kinds of day
// can be compared.
std::int64_t DayOf(std::chrono::year_month_day date) {
    return std::chrono::sys_days(date).time_since_epoch().count();
}

std::int64_t DayOf(fs::file_time_type time) {
    const auto system = std::chrono::file_clock::to_sys(time);
    // Rounded down, not towards zero: twelve hours before the epoch is day -1, not day 0.
    return std::chrono::floor<std::chrono::days>(system).time_since_epoch().count();
}

}  // namespace

std::vector<PacketInOrder> PacketsInOrderMade(const fs::path& destination,
                                              const std::vector<fs::path>& leftAside,
                                              std::chrono::year_month_day today) {
    std::vector<PacketInOrder> ordered;
    PacketInfoReader destinationInfo;
    const bool destinationRead = static_cast<bool>(destinationInfo.read(destination));
    // A bare file name has no parent path; its folder is the current one.
    const fs::path folder = destination.parent_path().empty() ? "." : destination.parent_path();
    std::set<FileIdentity> seen;
    // The destination and the files left aside count as seen from the start, so the loop below
    // passes them over under any name that leads to them.
    if (const auto identity = IdentityOf(destination)) seen.insert(*identity);
    for (const auto& aside : leftAside) {
        if (const auto identity = IdentityOf(aside)) seen.insert(*identity);
    }
    std::vector<Candidate> candidates;
    for (const auto& name :
         ListSourcePackets(folder.string(), SourcePattern(destination.filename().string(), true))) {
        const fs::path path = folder / name;
        if (IsReplyPacket(name)) continue;
        const auto identity = IdentityOf(path);
        // Of several names for one file only the first listed is taken; a file whose identity
        // cannot be told is left out.
        if (!identity || !seen.insert(*identity).second) continue;
        PacketInfoReader reader;
        if (!reader.read(path)) continue;  // no packet, or one of another id inside
        // A packet is turned away only when both system names are known and differ; an unreadable
        // destination or an empty name rules nothing out.
        if (destinationRead && !destinationInfo.info().systemName().empty() &&
            !reader.info().systemName().empty() &&
            reader.info().systemName() != destinationInfo.info().systemName()) {
            continue;
        }
        Candidate c;
        c.packet.name = name;
        c.packet.messages = reader.info().totalMessages();
        std::error_code ec;
        c.time = fs::last_write_time(path, ec);
        std::optional<std::int16_t> youngest;
        const Status walked = reader.forEachMessage([&](const MessageSummary& m) {
            const auto age = differenza(m.date, today);
            if (!age || *age == kUndatedMessageAge) return;
            if (!youngest || *age < *youngest) {
                youngest = age;
                c.packet.newest = m.date;
            }
        });
        // A walk cut short may have missed the newest message, so its date is dropped and the
        // file's time decides.
        if (!walked) c.packet.newest.reset();
        // An age is turned back into a day: with today as day 20000, an age of 3 gives 19997.
        c.day = c.packet.newest && youngest ? DayOf(today) - *youngest : DayOf(c.time);
        candidates.push_back(std::move(c));
    }
    // Packets of the same day go by file time, then by name.
    std::stable_sort(candidates.begin(), candidates.end(), [](const Candidate& a, const Candidate& b) {
        if (a.day != b.day) return a.day < b.day;
        if (a.time != b.time) return a.time < b.time;
        return LessIgnoringCase(a.packet.name, b.packet.name);
    });
    for (auto& c : candidates) ordered.push_back(std::move(c.packet));
    return ordered;
}

// Dated packets move from rest to the front in the order made; the others follow in the order
// ListSourcePackets gave them, without a date. With the destination empty or "*", that is the
// whole list.
std::vector<ListedSource> SourceListInOrderMade(const fs::path& folder, const std::string& pattern,
                                                const std::string& destination,
                                                const std::vector<fs::path>& leftAside,
                                                std::chrono::year_month_day today) {
    std::vector<ListedSource> listed;
    std::vector<std::string> rest = ListSourcePackets(folder.string(), pattern);
    if (!destination.empty() && destination != "*") {
        for (const auto& packet : PacketsInOrderMade(folder / destination, leftAside, today)) {
            if (!packet.newest) continue;
            const auto it = std::find(rest.begin(), rest.end(), packet.name);
            if (it == rest.end()) continue;  // not one the pattern lists
            // Taken out so that the last loop does not list it again.
            rest.erase(it);
            // Spaces and NULs at the end are cut, so that the message count follows the date
            // directly.
            std::string date = *packet.newest;
            while (!date.empty() && (date.back() == ' ' || date.back() == '\0')) date.pop_back();
            listed.push_back({packet.name, date + " (" + std::to_string(packet.messages) + ")"});
        }
    }
    for (auto& name : rest) listed.push_back({std::move(name), {}});
    return listed;
}

}  // namespace velmora
