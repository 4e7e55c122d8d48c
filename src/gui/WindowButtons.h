// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// A window with a title and a border only: on X11 the window manager is told that the window
// can be moved and nothing else (no resizing, no maximise, minimise or close button), since
// Qt leaves the buttons to the manager's defaults for a window with a bare title bar. Other
// windows may add a close button, or resizing; never minimise or maximise, which would hide
// or cover the main window from a window that belongs to it.

#include <QWidget>

namespace velmora {

// What else than moving the window the manager may offer: nothing (the main window and the
// work directory chooser), a close button, or resizing and a close button.
enum class WindowOffer { MoveOnly, Close, ResizeAndClose };

// Does nothing on other platforms. Call once the native window exists and again when shown.
void OfferOnlyTitleAndBorder(QWidget& window, WindowOffer offer = WindowOffer::MoveOnly);

}  // namespace velmora
