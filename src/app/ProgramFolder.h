// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Where the settings file, the work areas and the help live. A portable copy (a Velmora.ini
// already beside the executable, in a folder the user can write) or a copy in its build tree
// keeps them beside the executable; any other copy keeps its settings in
// $XDG_CONFIG_HOME/velmora and its work areas in $XDG_STATE_HOME/velmora.
//
// The window's Qt would tell these folders through QStandardPaths, but the core has no Qt (and
// Debian 12's Qt 6.4 knows no state location): the rule is written here once, reading the
// environment as QStandardPaths does (an absolute value, else the default under $HOME), and
// the window takes it from here.

#include <filesystem>
#include <vector>

#include "app/ProgramPlaces.h"

namespace velmora {

inline constexpr const char* kUserFolderName = "velmora";
// Where earlier versions kept settings and work areas together.
inline constexpr const char* kOldUserDataFolderName = "Velmora";
inline constexpr const char* kInstalledDataFolder = "share/velmora";
// A CMake build tree has this file at its top.
inline constexpr const char* kBuildTreeMark = "CMakeCache.txt";

class ProgramFolder {
public:
    // The folder that holds the running executable; empty when it cannot be told.
    static std::filesystem::path ExecutableFolder();
    // $XDG_CONFIG_HOME/velmora, else $HOME/.config/velmora (not created here).
    static std::filesystem::path ConfigFolder();
    // $XDG_STATE_HOME/velmora, else $HOME/.local/state/velmora (not created here).
    static std::filesystem::path StateFolder();
    // The folder of earlier versions: $XDG_DATA_HOME/Velmora, else $HOME/.local/share/Velmora.
    static std::filesystem::path OldUserDataFolder();

    // True when a copy in executableFolder keeps its files beside itself: the folder can be
    // written and holds a Velmora.ini (any case) or lies in a build tree.
    static bool IsPortable(const std::filesystem::path& executableFolder);
    // The executable's folder for both when it is portable, else the user's folders, created
    // when missing.
    static ProgramPlaces Choose(const std::filesystem::path& executableFolder,
                                const ProgramPlaces& userFolders);
    // Choose(ExecutableFolder(), {ConfigFolder(), StateFolder()}).
    static ProgramPlaces Resolve();

    // True when a file can be created in the folder.
    static bool IsWritable(const std::filesystem::path& folder);

    // Where the help files are looked for, in order, each once: the program folder, the
    // executable's own folder (a copy in ~/bin with the help beside it), the data folder of a
    // copy installed under a prefix (the executable's folder, "..", share/velmora), then the
    // place the build installs the help to.
    static std::vector<std::filesystem::path> HelpFolders(
        const std::filesystem::path& programFolder, const std::filesystem::path& executableFolder,
        const std::filesystem::path& installedHelp = {});

    // The path without "." or ".." parts and without a trailing separator (but "/").
    static std::filesystem::path Tidy(const std::filesystem::path& folder);
};

}  // namespace velmora
