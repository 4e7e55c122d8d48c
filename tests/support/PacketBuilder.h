// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Writes small Blue Wave packets from a compact description, as a folder or a ZIP archive.

#include <array>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "packet/InfHeader.h"

namespace velmora::test {

struct MessageSpec {
    std::string from = "Alice Sender";
    std::string to = "All";
    std::string subject = "Hello";
    std::string date = "05 Aug 96  12:00:00";
    std::string text = "Hello world.\r";
    int number = 1;
    int replyTo = 0;
    int replyAt = 0;
    int flags = 0;
    std::array<std::uint8_t, 2> xti{0x01, 0x02};
};

struct AreaSpec {
    std::string number;  // area number text, e.g. "1"
    std::string tag = "TAG";
    std::string title = "An area";
    std::vector<MessageSpec> messages;
    int personal = 0;
    bool inMix = true;  // areas without messages may have no .mix record
};

struct PacketSpec {
    std::string id = "kestrove";
    std::vector<AreaSpec> areas;
    bool withXti = true;
    bool capitals = false;  // member names in capitals (KESTROVE.INF)
    // Layout of the .dat: gap bytes before every text, and texts in reverse .fti order.
    std::size_t datGap = 0;
    bool reverseDat = false;
    std::optional<std::vector<std::string>> newFiles;             // lines of newfiles.bw
    std::vector<std::pair<std::string, std::string>> bulletins;   // named in the header
    std::vector<std::pair<std::string, std::string>> extraFiles;  // present, not named
    std::string loginName = "JOHN DOE";
    std::string systemName = "Kestrove BBS";
    InfHeader header;  // starting point for the header; the fields above are set on it
};

// A message with the given text and date; other fields default.
MessageSpec Msg(std::string text, std::string date = "05 Aug 96  12:00:00");
// An area with n generated messages. Two areas of the same number and seed hold the same mail;
// a seed (also the tag's) makes it other mail.
AreaSpec Area(std::string number, int messages, std::string tagSeed = "");
// A packet of these areas, everything else as PacketSpec has it.
PacketSpec PacketOf(std::vector<AreaSpec> areas);

// Writes the packet's files into the folder (created if missing). Returns the member names.
std::vector<std::string> WritePacketFolder(const PacketSpec& spec,
                                           const std::filesystem::path& folder);
// Writes the packet as a ZIP archive at the path (deflated members).
void WritePacketArchive(const PacketSpec& spec, const std::filesystem::path& archive);
// Writes a ZIP archive holding exactly the given members (name, bytes).
void WriteZip(const std::filesystem::path& archive,
              const std::vector<std::pair<std::string, std::string>>& members);
// The members of a ZIP archive (name, bytes), in archive order.
std::vector<std::pair<std::string, std::string>> ReadZip(const std::filesystem::path& archive);
// A member's compressed bytes as stored (name compared without regard to case); empty when
// there is no such member.
std::string RawMember(const std::filesystem::path& archive, const std::string& name);

}  // namespace velmora::test
