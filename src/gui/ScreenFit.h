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

}  // namespace velmora
