// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// For the start-up check of the build under a window manager: when VELMORA_SMOKE_DIALOGS is
// set to a number of milliseconds, that long after it is shown the window opens the help and
// the work directory chooser, and a second later prints where the window manager put their
// frames and the main window's ("main: x y w h", "help: ...", "chooser: ...") and closes
// them again; then, one after the other, the destination chooser, the Purge dialog, its
// Browse file dialog and a refusal with its details open ("destination", "purge",
// "file dialog", "details").

namespace velmora {

class Velmora;

void ArmSmokeDialogs(Velmora& window);

}  // namespace velmora
