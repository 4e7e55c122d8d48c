// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/ProgramFolder.h"

#include <cstdlib>
#include <fstream>
#include <string>
#include <system_error>

#include "packet/FolderFiles.h"

namespace velmora {
namespace {

namespace fs = std::filesystem;

const std::string kWriteProbeName = std::string(kScratchPrefix) + "write-probe";

bool liesUnderUsr(const fs::path& folder) {
    auto part = folder.begin();
    if (part == folder.end() || *part != "/") return false;
    ++part;
    return part != folder.end() && *part == "usr";
}

// An installed copy has its data folder beside its bin folder, wherever the prefix is
// (~/.local, /opt/velmora, ...): such a copy never keeps its files among the executables.
bool isInstalledCopy(const fs::path& folder) {
    std::error_code ec;
    return fs::is_directory(folder / ".." / kInstalledDataFolder, ec);
}

}  // namespace

fs::path ProgramFolder::Tidy(const fs::path& folder) {
    std::string text = folder.lexically_normal().string();
    while (text.size() > 1 && text.back() == '/') text.pop_back();
    return text;
}

fs::path ProgramFolder::ExecutableFolder() {
    std::error_code ec;
    const fs::path executable = fs::read_symlink("/proc/self/exe", ec);
    if (ec) return {};
    return Tidy(executable.parent_path());
}

fs::path ProgramFolder::UserDataFolder() {
    const char* dataHome = std::getenv("XDG_DATA_HOME");
    if (dataHome && *dataHome == '/') return Tidy(fs::path(dataHome) / kUserDataFolderName);
    const char* home = std::getenv("HOME");
    const fs::path base = home && *home ? fs::path(home) : fs::temp_directory_path();
    return Tidy(base / ".local" / "share" / kUserDataFolderName);
}

bool ProgramFolder::IsWritable(const fs::path& folder) {
    std::error_code ec;
    if (folder.empty() || !fs::is_directory(folder, ec)) return false;
    const fs::path probe = folder / kWriteProbeName;
    bool created = false;
    {
        std::ofstream out(probe, std::ios::binary | std::ios::trunc);
        created = static_cast<bool>(out);
    }
    if (created) fs::remove(probe, ec);
    return created;
}

fs::path ProgramFolder::Choose(const fs::path& executableFolder, const fs::path& userDataFolder) {
    const fs::path folder = Tidy(executableFolder);
    if (!folder.empty() && !liesUnderUsr(folder) && !isInstalledCopy(folder) && IsWritable(folder)) {
        return folder;
    }
    std::error_code ec;
    fs::create_directories(userDataFolder, ec);
    return Tidy(userDataFolder);
}

fs::path ProgramFolder::Resolve() {
    return Choose(ExecutableFolder(), UserDataFolder());
}

std::vector<fs::path> ProgramFolder::HelpFolders(const fs::path& programFolder,
                                                 const fs::path& executableFolder) {
    std::vector<fs::path> folders{programFolder};
    if (!executableFolder.empty()) {
        folders.push_back(Tidy(executableFolder / ".." / kInstalledDataFolder));
    }
    return folders;
}

}  // namespace velmora
