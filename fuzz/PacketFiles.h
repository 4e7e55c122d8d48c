// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// A packet's members between a fuzz input, a folder and MemoryPacket. In an input a packet is
// six files in the order .inf, .mix, .fti, .dat, .xti, newfiles.bw.

#include <cstddef>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "FuzzInput.h"
#include "MemoryPacket.h"

namespace velmora::fuzz {

inline constexpr std::size_t kFilesPerPacket = 6;
inline constexpr const char* kFuzzPacketId = "kestrove";

class PacketFiles {
public:
    // The packet whose files start at file `first` of the input. withXti false leaves the .xti
    // out even when the input holds one.
    static PacketBytes FromInput(const FuzzInput& input, std::size_t first, bool withXti);
    // Writes the members that are there into the folder, named packetId + extension (in
    // capitals when asked).
    static void Write(const PacketBytes& packet, const std::filesystem::path& folder,
                      bool capitals = false);
    // Reads the members back from a folder, names matched without regard to case; the .dat
    // may be taken from another folder (the Merge leaves it in the destination's).
    static PacketBytes Read(const std::filesystem::path& folder,
                            const std::optional<std::filesystem::path>& datFolder = {});
    // The six files in input order, for the seed generator.
    static std::vector<std::optional<std::string>> ToFiles(const PacketBytes& packet);
};

}  // namespace velmora::fuzz
