// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Where the window keeps its files: the settings file in one folder, the work areas and the
// locks in another. A portable copy keeps both beside the executable.

#include <filesystem>

namespace velmora {

struct ProgramPlaces {
    std::filesystem::path settings;  // Velmora.ini
    std::filesystem::path state;     // work1..work3, the program folder's lock, scratch files
};

}  // namespace velmora
