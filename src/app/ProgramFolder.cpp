// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/ProgramFolder.h"

#include <algorithm>

#include <cstdlib>
#include <fstream>
#include <string>
#include <system_error>

#include "app/Settings.h"
#include "base/FolderFiles.h"

namespace velmora {
namespace {

namespace fs = std::filesystem;

// Decides whether settings and state live beside the executable or in the user's folders, and
// where help is searched for. Resolve hands the executable's folder and the XDG folders to Choose,
// which asks IsPortable and creates the user's folders only when the answer is no. Nothing is
// cached: each call reads the environment and the disk afresh, so a settings file added beside the
// executable can change the next answer.
const std::string kWriteProbeName = std::string(kScratchPrefix) + "write-probe";

// An XDG base folder: the variable when it holds an absolute path (a relative one is to be
// ignored), else the default under $HOME.
fs::path BaseFolder(const char* variable, const fs::path& underHome) {
    // A variable set to the empty string fails the '/' test as a relative path does, and so falls
    // back to the default.
    const char* value = std::getenv(variable);
    if (value && *value == '/') return fs::path(value);
    const char* home = std::getenv("HOME");
    const fs::path base = home && *home ? fs::path(home) : fs::temp_directory_path();
    return base / underHome;
}

bool liesInBuildTree(const fs::path& folder) {
    std::error_code ec;
    for (fs::path at = folder; !at.empty(); at = at.parent_path()) {
        if (fs::is_regular_file(at / kBuildTreeMark, ec)) return true;
        // The root is its own parent, so without this break the climb from an absolute path would
        // never end.
        if (at == at.parent_path()) break;
    }
    return false;
}

}  // namespace

fs::path ProgramFolder::Tidy(const fs::path& folder) {
    // Normalizing "/opt/app/." leaves "/opt/app/", and the loop then cuts it to "/opt/app". The
    // work is on text alone: links are not resolved.
    std::string text = folder.lexically_normal().string();
    while (text.size() > 1 && text.back() == '/') text.pop_back();
    return text;
}

fs::path ProgramFolder::ExecutableFolder() {
    std::error_code ec;
    const fs::path executable = fs::read_symlink("/proc/self/exe", ec);
    // An empty folder makes IsPortable answer false, so Choose falls back to the user's folders.
    if (ec) return {};
    return Tidy(executable.parent_path());
}

fs::path ProgramFolder::ConfigFolder() {
    return Tidy(BaseFolder("XDG_CONFIG_HOME", ".config") / kUserFolderName);
}

fs::path ProgramFolder::StateFolder() {
    return Tidy(BaseFolder("XDG_STATE_HOME", fs::path(".local") / "state") / kUserFolderName);
}

fs::path ProgramFolder::OldUserDataFolder() {
    return Tidy(BaseFolder("XDG_DATA_HOME", fs::path(".local") / "share") / kOldUserDataFolderName);
}

bool ProgramFolder::IsWritable(const fs::path& folder) {
    std::error_code ec;
    if (folder.empty() || !fs::is_directory(folder, ec)) return false;
    const fs::path probe = folder / kWriteProbeName;
    bool created = false;
    {
        // Really creating a file also catches a read-only mount, which permission bits do not
        // show.
        std::ofstream out(probe, std::ios::binary | std::ios::trunc);
        created = static_cast<bool>(out);
    }
    if (created) fs::remove(probe, ec);
    return created;
}

bool ProgramFolder::IsPortable(const fs::path& executableFolder) {
    const fs::path folder = Tidy(executableFolder);
    if (folder.empty() || !IsWritable(folder)) return false;
    // The settings file as Settings finds it: the exact name (a link followed) or any case.
    std::error_code ec;
    const bool settingsBeside = fs::is_regular_file(folder / kSettingsFileName, ec) ||
                                FindAreaFile(folder, kSettingsFileName).has_value();
    return settingsBeside || liesInBuildTree(folder);
}

ProgramPlaces ProgramFolder::Choose(const fs::path& executableFolder,
                                    const ProgramPlaces& userFolders) {
    if (IsPortable(executableFolder)) {
        const fs::path folder = Tidy(executableFolder);
        return {folder, folder};
    }
    std::error_code ec;
    fs::create_directories(userFolders.settings, ec);
    // Errors are not reported: the paths are returned even when a folder could not be created.
    fs::create_directories(userFolders.state, ec);
    return {Tidy(userFolders.settings), Tidy(userFolders.state)};
}

ProgramPlaces ProgramFolder::Resolve() {
    return Choose(ExecutableFolder(), {ConfigFolder(), StateFolder()});
}

std::vector<fs::path> ProgramFolder::HelpFolders(const fs::path& programFolder,
                                                 const fs::path& executableFolder,
                                                 const fs::path& installedHelp) {
    std::vector<fs::path> folders;
    const auto add = [&folders](const fs::path& folder) {
        if (folder.empty()) return;
        const fs::path tidy = Tidy(folder);
        // Comparing tidied paths lets "/usr/bin/../share/velmora" match an installed
        // "/usr/share/velmora", which is then listed once, at its earlier place.
        if (std::find(folders.begin(), folders.end(), tidy) == folders.end()) {
            folders.push_back(tidy);
        }
    };
    add(programFolder);
    // With an empty folder the joined path would be the relative "../share/velmora", which add
    // would accept and which would depend on the current directory.
    if (!executableFolder.empty()) {
        add(executableFolder);
        add(executableFolder / ".." / kInstalledDataFolder);
    }
    add(installedHelp);
    return folders;
}

}  // namespace velmora
