// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Packet archives for the command line tests: whole folders zipped as they are (after a test
// has damaged a member), and archives with a member's stored bytes spoiled.

#include <cstdint>
#include <filesystem>
#include <string>

namespace velmora::test {

// Writes every file of the folder, in name order, into a new archive.
void ZipFolder(const std::filesystem::path& folder, const std::filesystem::path& archive);
// Flips one byte in the middle of the member's compressed bytes inside the archive, so that
// reading it fails (bad data or checksum) while the archive itself still opens.
void SpoilMemberData(const std::filesystem::path& archive, const std::string& member);
// Overwrites bytes of a file at an offset.
void PatchFile(const std::filesystem::path& file, std::size_t offset, const std::string& bytes);
// Two little-endian bytes.
std::string LittleEndianWord(int value);

}  // namespace velmora::test
