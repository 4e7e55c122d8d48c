// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// What an operation works with: the program folder, the settings, the user's side, the clock.

#include <filesystem>
#include <string>
#include <string_view>

#include "app/Clock.h"
#include "app/FrontEnd.h"
#include "app/Settings.h"
#include "app/Texts.h"

namespace velmora {

struct Session {
    std::filesystem::path programFolder;
    Settings& settings;
    FrontEnd& ui;
    const Clock& clock;

    // A text in the language in use, chosen afresh at each call.
    std::string text(Text id) const { return std::string(Tr(id, settings.language)); }
};

}  // namespace velmora
