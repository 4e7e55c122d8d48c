// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// What a packet holds, in the terms a user knows: the header's names and host address, each
// area with its message counts, the totals. Built from records handed over one at a time, in
// file order; the message index itself is never held.

#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "packet/FtiRecord.h"
#include "packet/InfAreaRecord.h"
#include "packet/InfHeader.h"
#include "packet/MixRecord.h"

namespace velmora {

// Texts are UTF-8, up to the field's first zero byte, without trailing blanks.
struct AreaSummary {
    std::string number;
    std::string tag;
    std::string title;
    std::int64_t messages = 0;  // from the .mix groups of the area
    std::int64_t personal = 0;
    bool listed = true;  // false for an area that only a .mix group names
};

struct MessageSummary {
    std::string area;
    int number = 0;
    std::string from;
    std::string to;
    std::string subject;
    std::string date;
    std::int32_t textLength = 0;
    // What the reader's .xti pair says: read, replied, any mark (save, reply, print, delete).
    bool read = false;
    bool replied = false;
    bool marked = false;
};

class PacketInfo {
public:
    // One .mix group: the area it counts for and its number of .fti records, in .mix order.
    struct Group {
        std::size_t area;  // index into areas()
        std::int64_t messages;
    };

    void setHeader(const InfHeader& header);
    // The .inf's area records, in order.
    void addArea(const InfAreaRecord& record);
    // The .mix records, in order, after the areas. A group counts for the first area of the
    // same number; a group whose area is not listed adds an unlisted area.
    void addGroup(const MixRecord& record);

    int packetVersion() const { return packetVersion_; }
    const std::string& loginName() const { return loginName_; }
    const std::string& systemName() const { return systemName_; }
    int hostZone() const { return hostZone_; }
    int hostNet() const { return hostNet_; }
    int hostNode() const { return hostNode_; }
    int hostPoint() const { return hostPoint_; }
    // zone:net/node.point
    std::string hostAddress() const;

    const std::vector<AreaSummary>& areas() const { return areas_; }
    const std::vector<Group>& groups() const { return groups_; }
    // The sums over the .mix groups: the packet's message count as the engines take it.
    std::int64_t totalMessages() const { return totalMessages_; }
    std::int64_t totalPersonal() const { return totalPersonal_; }

    // One .fti record of the given area, as shown.
    static MessageSummary Describe(const std::string& area, const FtiRecord& record);

private:
    std::size_t areaIndex(std::string_view number);

    int packetVersion_ = 0;
    std::string loginName_;
    std::string systemName_;
    int hostZone_ = 0;
    int hostNet_ = 0;
    int hostNode_ = 0;
    int hostPoint_ = 0;
    std::vector<AreaSummary> areas_;
    std::vector<Group> groups_;
    std::unordered_map<std::string, std::size_t> byNumber_;  // raw 6-byte number -> first area
    std::int64_t totalMessages_ = 0;
    std::int64_t totalPersonal_ = 0;
};

}  // namespace velmora
