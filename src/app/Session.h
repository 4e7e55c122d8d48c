// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// What a running operation speaks through: the program folder its work areas lie in, the
// language of its texts and the user's side.

#include <filesystem>
#include <memory>
#include <string>

#include "app/FrontEnd.h"
#include "app/Texts.h"

namespace velmora {

class TextsChecks;

// A set of checks for a session to keep. With a state folder, what the checks find sound is
// recorded there, and a check of the very archive an earlier run found sound is skipped.
std::shared_ptr<TextsChecks> MakeTextsChecks(const std::filesystem::path& stateFolder = {});

struct Session {
    std::filesystem::path programFolder;
    std::string language;
    FrontEnd& ui;
    // The checks of the destination's texts left in the archive, which go on behind the run
    // that starts them: kept by whoever holds the session from the staging to the pack (the
    // command line's), ended with it. None: each run's work areas keep their own.
    std::shared_ptr<TextsChecks> textsChecks;
    // Where what outlives a run is kept (the record of the last run on each destination,
    // LastRun); the program folder when empty.
    std::filesystem::path stateFolder = {};

    std::string text(Text id) const { return std::string(Tr(id, language)); }
};

}  // namespace velmora
