// SPDX-License-Identifier: GPL-3.0-or-later
#include "PacketFixtures.h"

#include <zip.h>

#include <algorithm>
#include <stdexcept>
#include <utility>
#include <vector>

#include "support/PacketBuilder.h"
#include "support/TempDir.h"

namespace velmora::test {

// Builds and damages packet archives on disk for the tests. A folder is zipped after a test has
// altered its files, so the damage sits inside a well-formed archive; spoiling a member works on a
// finished archive. Names are sorted because directory iteration has no fixed order, and
// subfolders are left out.
void ZipFolder(const std::filesystem::path& folder, const std::filesystem::path& archive) {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
        if (entry.is_regular_file()) names.push_back(entry.path().filename().string());
    }
    std::sort(names.begin(), names.end());
    std::vector<std::pair<std::string, std::string>> members;
    for (const auto& name : names) members.emplace_back(name, ReadBytes(folder / name));
    WriteZip(archive, members);
}

void SpoilMemberData(const std::filesystem::path& archive, const std::string& member) {
    int error = 0;
    zip_t* za = zip_open(archive.c_str(), ZIP_RDONLY, &error);
    if (!za) throw std::runtime_error("not a zip archive: " + archive.string());
    zip_stat_t st;
    const bool found = zip_stat(za, member.c_str(), 0, &st) == 0;
    zip_discard(za);
    // The size is read once the member is known to exist, as st is not filled otherwise. It comes
    // from the central directory; a local header may hold zero there.
    if (!found || st.comp_size == 0) throw std::runtime_error("no data for " + member);

    // The member's local header: signature, 26 fixed bytes, name and extra field, then data.
    std::string bytes = ReadBytes(archive);
    const std::string signature("PK\x03\x04", 4);
    for (std::size_t at = bytes.find(signature); at != std::string::npos;
         at = bytes.find(signature, at + 1)) {
        const auto u = [&](std::size_t i) { return static_cast<unsigned char>(bytes.at(i)); };
        const std::size_t nameLength = u(at + 26) + 256u * u(at + 27);
        const std::size_t extraLength = u(at + 28) + 256u * u(at + 29);
        if (bytes.compare(at + 30, nameLength, member) != 0 || nameLength != member.size()) {
            continue;
        }
        // With a 12-letter name, no extra field and 100 compressed bytes, the data starts at at +
        // 42 and the byte changed is at + 92.
        const std::size_t data = at + 30 + nameLength + extraLength;
        bytes.at(data + st.comp_size / 2) ^= 0x55;
        WriteBytes(archive, bytes);
        return;
    }
    throw std::runtime_error("no local header for " + member);
}

void PatchFile(const std::filesystem::path& file, std::size_t offset, const std::string& bytes) {
    auto content = ReadBytes(file);
    // A patch running past the end lengthens the file; an offset beyond the end throws
    // std::out_of_range.
    content.replace(offset, bytes.size(), bytes);
    WriteBytes(file, content);
}

std::string LittleEndianWord(int value) {
    // 300 is 0x012C and gives 2C 01; bits above the low 16 are dropped.
    return {static_cast<char>(value & 0xFF), static_cast<char>((value >> 8) & 0xFF)};
}

}  // namespace velmora::test
