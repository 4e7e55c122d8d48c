// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// ZIP archives as an attacker or a broken packer writes them: any member names, folder
// entries, and sizes declared that the data does not have.

#include <cstdint>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

namespace velmora::test {

class HostileArchive {
public:
    // (name, bytes); a name ending in '/' is written as a folder entry.
    using Entries = std::vector<std::pair<std::string, std::string>>;

    static void Write(const std::filesystem::path& archive, const Entries& entries);
    // Makes the member named name declare `size` bytes when unpacked, in its local header and
    // in the central directory, leaving its data as it is.
    static void DeclareSize(const std::filesystem::path& archive, const std::string& name,
                            std::uint32_t size);

    // A field of the member's local and central headers.
    enum class Field { Flags, Method, Crc };
    // Sets the field of the member named name, in both headers, to value.
    static void Patch(const std::filesystem::path& archive, const std::string& name, Field field,
                      std::uint32_t value);
};

}  // namespace velmora::test
