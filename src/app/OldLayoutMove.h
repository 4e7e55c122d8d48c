// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The move, once, of what earlier versions kept in one user data folder (the settings file
// beside the work areas) to the settings and state folders of this one. Nothing is lost: an
// entry whose name is already taken in its new place stays where it was, and the old folder is
// removed only once it is empty.

#include <filesystem>
#include <string>
#include <vector>

#include "app/ProgramPlaces.h"

namespace velmora {

struct OldLayoutMove {
    std::vector<std::string> moved;   // names of the old folder's entries now in their new place
    std::vector<std::string> kept;    // left in the old folder: the new place had that name
    std::vector<std::string> failed;  // left in the old folder: "name: why"
    bool busy = false;  // a window of an earlier version holds the old folder: nothing moved

    // Moves the entries of oldFolder: the settings file (any case) to places.settings, every
    // other entry to places.state. Nothing to do when oldFolder is missing or is one of the new
    // places.
    static OldLayoutMove Run(const std::filesystem::path& oldFolder, const ProgramPlaces& places);
};

}  // namespace velmora
