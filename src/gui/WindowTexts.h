// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Texts that only the window shows: the tooltips of the picture buttons, and the access key
// of each captioned control, by language.

#include <QString>
#include <string_view>

#include "app/Language.h"
#include "app/Texts.h"

namespace velmora {

enum class Tip { Help, WorkDirectory, Destination, Italian, English };

// The tooltip in the language the name selects (the same rule as every other text).
QString TipText(Tip tip, const Language& language);

// The caption with its access key marked ("&Merge!"): the letter is fixed per caption and
// language so that no two controls of the main window share one. Texts without an access key
// come back unchanged.
QString WithAccessKey(Text id, const Language& language);

// The caption without its access-key marker.
QString WithoutAccessKey(QString caption);

}  // namespace velmora
