// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The folders a fuzz target works in: one fresh folder per process, under $VELMORA_FUZZ_TMP
// (fuzz/run.sh gives one and removes it afterwards), else in /dev/shm where the system offers
// it. libFuzzer ends a process without running clean-up code, so the folder stays; each run
// empties the sub-folders it uses.

#include <filesystem>
#include <map>
#include <string>
#include <string_view>

namespace velmora::fuzz {

class Scratch {
public:
    // The process's folder (created on first use).
    static const std::filesystem::path& Root();
    // A sub-folder of the root, created empty (whatever the last run left in it is removed).
    static std::filesystem::path Fresh(std::string_view name);

    static void WriteFile(const std::filesystem::path& file, std::string_view bytes);
    static std::string ReadFile(const std::filesystem::path& file);
    // Every file of the folder by name, with its bytes: to show a folder was left alone.
    static std::map<std::string, std::string> Snapshot(const std::filesystem::path& folder);
};

}  // namespace velmora::fuzz
