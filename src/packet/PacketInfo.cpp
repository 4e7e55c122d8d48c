// SPDX-License-Identifier: GPL-3.0-or-later
#include "packet/PacketInfo.h"

#include "packet/Cp437.h"

namespace velmora {

// Builds a summary of a packet from its decoded records. Header texts are converted for display,
// while areas are looked up by their raw number. The areas must be added before the mix groups,
// because a group whose number is still unknown appends an unlisted area of its own.
void PacketInfo::setHeader(const InfHeader& header) {
    packetVersion_ = header.packetVersion();
    loginName_ = ShownText(header.loginName());
    systemName_ = ShownText(header.systemName());
    hostZone_ = header.hostZone();
    hostNet_ = header.hostNet();
    hostNode_ = header.hostNode();
    hostPoint_ = header.hostPoint();
}

// The point is written even when it is 0, as in 1:2/3.0.
std::string PacketInfo::hostAddress() const {
    return std::to_string(hostZone_) + ":" + std::to_string(hostNet_) + "/" +
           std::to_string(hostNode_) + "." + std::to_string(hostPoint_);
}

void PacketInfo::addArea(const InfAreaRecord& record) {
    AreaSummary area;
    area.number = ShownText(record.areaNumber());
    area.tag = ShownText(record.echoTag());
    area.title = ShownText(record.title());
    // try_emplace keeps the first index: if areas 0 and 3 share a number, groups count for 0 and
    // area 3 stays at zero messages.
    byNumber_.try_emplace(std::string(record.areaNumber()), areas_.size());
    areas_.push_back(std::move(area));
}

std::size_t PacketInfo::areaIndex(std::string_view number) {
    // The size taken here is the index the new area gets from the push_back below.
    const auto [at, added] = byNumber_.try_emplace(std::string(number), areas_.size());
    if (added) {
        AreaSummary area;
        area.number = ShownText(number);
        area.listed = false;
        areas_.push_back(std::move(area));
    }
    return at->second;
}

void PacketInfo::addGroup(const MixRecord& record) {
    const std::size_t index = areaIndex(record.areaNumber());
    // Taken only after areaIndex, whose push_back may move the vector's elements.
    AreaSummary& area = areas_[index];
    area.messages += record.totalMessages();
    area.personal += record.personalMessages();
    totalMessages_ += record.totalMessages();
    totalPersonal_ += record.personalMessages();
    groups_.push_back(Group{index, record.totalMessages()});
}

MessageSummary PacketInfo::Describe(const std::string& area, const FtiRecord& record) {
    MessageSummary m;
    m.area = area;
    m.number = record.messageNumber();
    m.from = ShownText(record.from());
    m.to = ShownText(record.to());
    m.subject = ShownText(record.subject());
    m.date = ShownText(record.date());
    m.textLength = record.textLength();
    return m;
}

}  // namespace velmora
