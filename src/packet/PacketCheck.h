// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The soundness check of an unpacked packet, made before anything is written from it.
// Reads the records one at a time; never holds a whole .fti or .dat in memory.

#include <cstdint>
#include <filesystem>
#include <iterator>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace velmora {

enum class PacketFaultKind {
    MissingMember,      // .inf, .mix, .fti or .dat is not in the folder
    UnreadableMember,   // a member could not be opened or read
    ShortInf,           // the .inf is shorter than its header
    DeclaredLength,     // a declared record length is neither 0 nor the standard size
    PartialMixRecord,   // the .mix ends in the middle of a record
    ShortFti,           // the .fti holds fewer records than the .mix announces
    TextOutsideDat,     // a text runs past the end of the .dat, or an offset/length has its top bit
                        // set
    OddXtiLength,       // the .xti ends in the middle of a record
    MixOutOfOrder,      // the .mix areas do not follow the order of the .inf (or are not listed)
    AreaTwice,          // the .inf lists an area twice, or the .mix holds two groups of one area
    PersonalOverTotal,  // a .mix group counts more personal messages than messages
};

// Every kind, in the order above: what the command line's help and manual list.
inline constexpr PacketFaultKind kPacketFaultKinds[] = {
    PacketFaultKind::MissingMember,     PacketFaultKind::UnreadableMember,
    PacketFaultKind::ShortInf,          PacketFaultKind::DeclaredLength,
    PacketFaultKind::PartialMixRecord,  PacketFaultKind::ShortFti,
    PacketFaultKind::TextOutsideDat,    PacketFaultKind::OddXtiLength,
    PacketFaultKind::MixOutOfOrder,     PacketFaultKind::AreaTwice,
    PacketFaultKind::PersonalOverTotal,
};
static_assert(std::size(kPacketFaultKinds) ==
              static_cast<std::size_t>(PacketFaultKind::PersonalOverTotal) + 1);

// True when the Merge and the Purge must refuse a packet with a fault of this kind; the others
// are reported by the command line check only, since the engines get past them safely.
bool BlocksEngines(PacketFaultKind kind);
// A short stable name for the command line ("missing-member", ...).
std::string_view FaultKindName(PacketFaultKind kind);

struct PacketFault {
    PacketFaultKind kind;
    std::string detail;  // in English, for the command line and the logs of the caller
};

// Where a packet's members are in a folder, each found as FindAreaFile finds it
// (base/FolderFiles.h): names matched without regard to letter case.
struct PacketMembers {
    std::optional<std::filesystem::path> inf;
    std::optional<std::filesystem::path> mix;
    std::optional<std::filesystem::path> fti;
    std::optional<std::filesystem::path> dat;
    std::optional<std::filesystem::path> xti;
    std::optional<std::filesystem::path> newFiles;  // newfiles.bw
};

PacketMembers LocatePacketMembers(const std::filesystem::path& folder, std::string_view packetId);

struct PacketCheckResult {
    std::vector<PacketFault> faults;
    PacketMembers members;
    std::int64_t messageCount = 0;  // the sum of the .mix's totalMessages

    bool sound() const { return faults.empty(); }
    bool has(PacketFaultKind kind) const;
    // Whether the Merge and the Purge must refuse the packet.
    bool blocksEngines() const;
    // The details of the faults, joined by "; ".
    std::string summary() const;
};

PacketCheckResult CheckPacket(const std::filesystem::path& folder, std::string_view packetId);

}  // namespace velmora
