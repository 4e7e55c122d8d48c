// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// A window with a title and a border only: on X11 the window manager is told that the window
// can be moved and nothing else (no resizing, no maximise, minimise or close button), since
// Qt leaves the buttons to the manager's defaults for a window with a bare title bar.

#include <QWidget>

namespace velmora {

// Does nothing on other platforms. Call once the native window exists and again when shown.
void OfferOnlyTitleAndBorder(QWidget& window);

}  // namespace velmora
