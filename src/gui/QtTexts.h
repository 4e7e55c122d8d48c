// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Qt's own texts (the standard buttons of message and input boxes, the input box's OK and
// Cancel) in the language the window uses.

#include <string_view>

namespace velmora {

// Installs Qt's texts of the language (its code: "it"), or goes back to Qt's English ones for
// "en". Without Qt's translations of it installed on the system, Qt's texts stay English.
void UseQtTexts(std::string_view code);

}  // namespace velmora
