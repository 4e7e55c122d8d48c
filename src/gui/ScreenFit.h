// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Windows placed at fixed spots open wholly on the screen they are on, whatever its size and
// scaling: a window that would reach past the screen's free area is moved back inside it.

#include <QRect>
#include <QWidget>

namespace velmora {

// Where a frame of that size goes: as near the wanted top-left as the free area allows, its
// top-left corner inside the area when the frame is bigger than it.
QPoint PlaceInside(QRect wantedFrame, QRect available);

// Moves the top-level window so that its frame lies inside its screen's free area. Before
// the window manager has framed it, room is kept for a title bar and borders.
void KeepOnScreen(QWidget& window);

// The client size a window that would like wanted can have on the free area, room kept for
// its frame (extra: what the frame adds to the client size).
QSize FitInside(QSize wanted, QSize extra, QRect available);

// Sizes the top-level window to wanted, or smaller so that its frame fits on its screen's
// free area.
void FitOnScreen(QWidget& window, QSize wanted);

// Moves the top-level window so that its frame is centred on over's, then inside the free
// area of over's screen. Best called before the window is first shown: a window manager
// places a window that is moved while it maps by its client area, not its frame.
void CentreOn(QWidget& window, const QWidget& over);

// Keeps the top-level window on its screen's free area from then on: whenever it is moved or
// resized while shown (a window manager may place a dialog by its own rule after the program
// placed it, and frame it a pixel wider at a scale), it is made to fit and moved back inside.
void HoldOnScreen(QWidget& window);

}  // namespace velmora
