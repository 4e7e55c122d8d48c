// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Where the settings file, the work areas and the help live. A copy of the program in a folder
// the user can write (a portable copy, a build folder) keeps them beside the executable; an
// installed one (under /usr, beside an installed share/velmora, or in a folder the user cannot
// write) keeps them in the user's
// data folder, $XDG_DATA_HOME/Velmora or ~/.local/share/Velmora.

#include <filesystem>
#include <vector>

namespace velmora {

inline constexpr const char* kUserDataFolderName = "Velmora";
inline constexpr const char* kInstalledDataFolder = "share/velmora";

class ProgramFolder {
public:
    // The folder that holds the running executable; empty when it cannot be told.
    static std::filesystem::path ExecutableFolder();
    // $XDG_DATA_HOME/Velmora, else $HOME/.local/share/Velmora (not created here).
    static std::filesystem::path UserDataFolder();

    // The program folder for an executable in executableFolder: that folder when it can be
    // written, does not lie under /usr and is not an installed copy's bin folder (one with
    // ../share/velmora), else userDataFolder, created when missing.
    static std::filesystem::path Choose(const std::filesystem::path& executableFolder,
                                        const std::filesystem::path& userDataFolder);
    // Choose(ExecutableFolder(), UserDataFolder()).
    static std::filesystem::path Resolve();

    // True when a file can be created in the folder.
    static bool IsWritable(const std::filesystem::path& folder);

    // Where the help files are looked for, in order: the program folder, then the data folder
    // of an installed copy (the executable's folder, "..", share/velmora).
    static std::vector<std::filesystem::path> HelpFolders(
        const std::filesystem::path& programFolder, const std::filesystem::path& executableFolder);

    // The path without "." or ".." parts and without a trailing separator (but "/").
    static std::filesystem::path Tidy(const std::filesystem::path& folder);
};

}  // namespace velmora
