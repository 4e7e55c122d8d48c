// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Qt's own texts (the standard buttons of message and input boxes, the input box's OK and
// Cancel) in the language the window uses.

namespace velmora {

// Installs Qt's Italian texts, or goes back to Qt's English ones. Without the translations
// installed on the system, Qt's texts stay English.
void UseQtTexts(bool italian);

}  // namespace velmora
