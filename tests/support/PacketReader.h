// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Reads a packet back into its logical content, for comparisons in tests.

#include <array>
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "packet/FtiRecord.h"
#include "packet/InfAreaRecord.h"
#include "packet/InfHeader.h"
#include "packet/MixRecord.h"

namespace velmora::test {

struct LogicalMessage {
    FtiRecord record;  // as stored (textOffset included)
    std::string text;  // read through textOffset/textLength
    std::array<std::uint8_t, 2> xti{0, 0};
    bool hasXti = false;  // the .xti held a pair for this message
};

struct LogicalGroup {
    MixRecord record;
    std::vector<LogicalMessage> messages;
};

struct LogicalPacket {
    InfHeader header;
    std::vector<InfAreaRecord> areas;
    std::vector<LogicalGroup> groups;
    std::string newFiles;  // raw bytes of newfiles.bw, empty when absent
    bool hasNewFiles = false;
    std::size_t datSize = 0;
    std::size_t xtiSize = 0;
    bool hasXti = false;
};

// Reads id.inf/.mix/.fti/.dat/.xti from the folder, member names matched without case.
// Throws when a required member is missing.
LogicalPacket ReadPacketFolder(const std::filesystem::path& folder, const std::string& id);
// Extracts the archive to a scratch folder and reads it.
LogicalPacket ReadPacketArchive(const std::filesystem::path& archive, const std::string& id);

// A one-line summary of a message for readable comparisons:
// area|from|to|subject|date|number|text|xti.
std::string Describe(const std::string& area, const LogicalMessage& m);
// Every message of the packet, described, in .fti order.
std::vector<std::string> DescribeAll(const LogicalPacket& p);
// Every message as its area number, its whole .fti record but the text offset, its text and its
// .xti pair, sorted: two packets holding the same mail give the same list.
std::vector<std::string> MessageImages(const LogicalPacket& p);

}  // namespace velmora::test
