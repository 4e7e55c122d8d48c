// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// A second, independent reading of a packet straight from its members' bytes, written for the
// fuzz targets to hold the engines' results against. It shares no code with the program: it
// decodes the few fields it needs by hand.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace velmora::fuzz {

// The members of one packet as bytes; nullopt for a member that is not there.
struct PacketBytes {
    std::optional<std::string> inf;
    std::optional<std::string> mix;
    std::optional<std::string> fti;
    std::optional<std::string> dat;
    std::optional<std::string> xti;
    std::optional<std::string> newFiles;
};

class MemoryPacket {
public:
    // One message as a reader sees it: what must survive a merge or a purge unchanged.
    struct Message {
        std::string area;    // the 6-byte area number of its .mix group
        std::string record;  // its 186 .fti bytes with textOffset zeroed (the one field moved)
        std::string text;
        std::string marks;  // its 2 .xti bytes, two zero bytes when the .xti has none

        friend bool operator<(const Message& a, const Message& b) { return a.key() < b.key(); }
        friend bool operator==(const Message& a, const Message& b) { return a.key() == b.key(); }
        std::string key() const { return area + record + text + marks; }
        std::string date() const { return record.substr(144, 20); }
    };

    explicit MemoryPacket(const PacketBytes& bytes);

    // Whether a careful program may take the packet: the four members there, a whole header
    // whose declared record lengths are 0 or the standard ones, an .fti holding every message
    // the .mix announces, and each of those texts inside the .dat (no top bit set).
    bool takeable() const { return takeable_; }
    // The sum of totalMessages over the whole records of the .mix.
    std::int64_t announced() const { return announced_; }
    // The messages the .mix announces, in .fti order (complete only when takeable()).
    const std::vector<Message>& messages() const { return messages_; }
    // 6-byte area numbers of the .mix groups, in order, with their counts.
    const std::vector<std::pair<std::string, int>>& groups() const { return groups_; }
    std::size_t datSize() const { return datSize_; }

    static std::uint32_t Word(const std::string& bytes, std::size_t at);
    static std::uint32_t Long(const std::string& bytes, std::size_t at);

private:
    bool takeable_ = false;
    std::int64_t announced_ = 0;
    std::vector<Message> messages_;
    std::vector<std::pair<std::string, int>> groups_;
    std::size_t datSize_ = 0;
};

}  // namespace velmora::fuzz
