// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Helpers shared by the merge tests: the three work areas, snapshots of a folder, raw records.

#include <filesystem>
#include <map>
#include <string>

#include "packet/MixRecord.h"
#include "base/NameCase.h"
#include "support/TempDir.h"

namespace velmora::test {

// work1 (source), work2 (destination) and work3 (output) in a fresh folder.
struct WorkTree {
    TempDir dir;
    std::filesystem::path work1 = dir / "work1";
    std::filesystem::path work2 = dir / "work2";
    std::filesystem::path work3 = dir / "work3";
    WorkTree() {
        std::filesystem::create_directories(work1);
        std::filesystem::create_directories(work2);
        std::filesystem::create_directories(work3);
    }
};

// Every file of the folder with its bytes; files above 16 MiB (sparse test files) by size only.
inline std::map<std::string, std::string> Snapshot(const std::filesystem::path& folder) {
    std::map<std::string, std::string> files;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
        const auto size = entry.file_size();
        files[entry.path().filename().string()] =
            size > (16u << 20) ? "size " + std::to_string(size) : ReadBytes(entry.path());
    }
    return files;
}

// What the driver does after a pass: work3's files replace work2's of the same name in any case.
inline void InstallResults(const std::filesystem::path& work3, const std::filesystem::path& work2) {
    for (const auto& out : std::filesystem::directory_iterator(work3)) {
        const auto name = out.path().filename().string();
        for (const auto& old : std::filesystem::directory_iterator(work2)) {
            if (EqualsIgnoreCase(old.path().filename().string(), name)) {
                std::filesystem::remove(old.path());
            }
        }
        std::filesystem::copy_file(out.path(), work2 / name);
    }
}

inline std::string MixBytes(const std::string& area, int total, int personal, int ftiOffset = 0) {
    MixRecord r;
    r.setAreaNumber(area);
    r.setTotalMessages(total);
    r.setPersonalMessages(personal);
    r.setFtiOffset(ftiOffset);
    return {reinterpret_cast<const char*>(r.bytes().data()), r.bytes().size()};
}

// The separator block that JoinNewFilesLists puts between two lists.
inline std::string SeparatorBlock() {
    return "\r\n\r\n\r\n================= VELMORA: END OF FILES IN CURRENT PACKET "
           "======================\r\n\r\n\r\n\r\n";
}

}  // namespace velmora::test
