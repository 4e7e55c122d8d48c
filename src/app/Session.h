// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// What a running operation speaks through: the program folder its work areas lie in, the
// language of its texts and the user's side.

#include <filesystem>
#include <string>

#include "app/Language.h"
#include "app/FrontEnd.h"
#include "app/Texts.h"

namespace velmora {

struct Session {
    std::filesystem::path programFolder;
    Language language;
    FrontEnd& ui;
    // Where what outlives a run is kept (the record of the last run on each destination,
    // LastRun); the program folder when empty.
    std::filesystem::path stateFolder = {};

    std::string text(Text id) const { return std::string(Tr(id, language)); }
};

}  // namespace velmora
