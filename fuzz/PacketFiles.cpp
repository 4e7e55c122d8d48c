// SPDX-License-Identifier: GPL-3.0-or-later
#include "PacketFiles.h"

#include <algorithm>
#include <array>
#include <cctype>

#include "Scratch.h"

namespace velmora::fuzz {
namespace {

namespace fs = std::filesystem;

using Member = std::optional<std::string> PacketBytes::*;
// The position in this array is the file's index in an input, and NameOf and the literal tests for
// 3 (.dat), 4 (.xti) and 5 (newfiles.bw) below rely on it. Reordering it means changing those too,
// and gives existing inputs another meaning.
constexpr std::array<Member, kFilesPerPacket> kOrder = {&PacketBytes::inf, &PacketBytes::mix,
                                                        &PacketBytes::fti, &PacketBytes::dat,
                                                        &PacketBytes::xti, &PacketBytes::newFiles};

std::string NameOf(std::size_t i) {
    static const std::array<const char*, kFilesPerPacket> extensions = {".inf", ".mix", ".fti",
                                                                        ".dat", ".xti", ""};
    // Index 5 has a fixed name without the packet id, so the empty extension only fills its slot.
    return i == 5 ? std::string("newfiles.bw") : std::string(kFuzzPacketId) + extensions[i];
}

std::string Lower(std::string s) {
    // The cast to unsigned char is needed because tolower is undefined for negative values other
    // than EOF.
    for (auto& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

}  // namespace

PacketBytes PacketFiles::FromInput(const FuzzInput& input, std::size_t first, bool withXti) {
    PacketBytes packet;
    for (std::size_t i = 0; i < kFilesPerPacket; ++i) {
        // The slot is skipped but still counted, so newfiles.bw is read at first + 5 either way.
        if (i == 4 && !withXti) continue;
        if (const auto piece = input.file(first + i)) packet.*kOrder[i] = std::string(*piece);
    }
    return packet;
}

void PacketFiles::Write(const PacketBytes& packet, const fs::path& folder, bool capitals) {
    for (std::size_t i = 0; i < kFilesPerPacket; ++i) {
        if (!(packet.*kOrder[i])) continue;
        std::string name = NameOf(i);
        if (capitals) {
            std::transform(name.begin(), name.end(), name.begin(),
                           [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
        }
        Scratch::WriteFile(folder / name, *(packet.*kOrder[i]));
    }
}

PacketBytes PacketFiles::Read(const fs::path& folder, const std::optional<fs::path>& datFolder) {
    PacketBytes packet;
    for (std::size_t i = 0; i < kFilesPerPacket; ++i) {
        // The condition groups as (i == 3 && datFolder), so only the .dat is looked for in the
        // other folder.
        const fs::path& where = i == 3 && datFolder ? *datFolder : folder;
        for (const auto& entry : fs::directory_iterator(where)) {
            // NameOf already gives lower case, so only the name on disk is lowered. Of two names
            // differing only in case, the first one the directory iteration yields is taken.
            if (entry.is_regular_file() && Lower(entry.path().filename().string()) == NameOf(i)) {
                packet.*kOrder[i] = Scratch::ReadFile(entry.path());
                break;
            }
        }
    }
    return packet;
}

std::vector<std::optional<std::string>> PacketFiles::ToFiles(const PacketBytes& packet) {
    std::vector<std::optional<std::string>> files;
    // Absent members go in as empty optionals, which keeps each file at its index.
    for (const auto member : kOrder) files.push_back(packet.*member);
    return files;
}

}  // namespace velmora::fuzz
