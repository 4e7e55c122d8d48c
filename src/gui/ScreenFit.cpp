// SPDX-License-Identifier: GPL-3.0-or-later
#include "gui/ScreenFit.h"

#include <QScreen>
#include <algorithm>

namespace velmora {
namespace {

// Room for the window manager's frame when it is not known yet.
constexpr int kGuessedTitleBar = 32;
constexpr int kGuessedBorder = 4;

int PlaceAlong(int wanted, int length, int start, int available) {
    const int last = start + available - length;
    return std::max(start, std::min(wanted, last));
}

}  // namespace

QPoint PlaceInside(QRect wantedFrame, QRect available) {
    return {
        PlaceAlong(wantedFrame.left(), wantedFrame.width(), available.left(), available.width()),
        PlaceAlong(wantedFrame.top(), wantedFrame.height(), available.top(), available.height())};
}

void KeepOnScreen(QWidget& window) {
    const QScreen* screen = window.screen();
    if (!screen) return;
    QRect frame = window.frameGeometry();
    if (frame.size() == window.geometry().size()) {
        frame.setSize(frame.size() + QSize(2 * kGuessedBorder, kGuessedTitleBar + kGuessedBorder));
    }
    const QPoint place = PlaceInside(frame, screen->availableGeometry());
    if (place != frame.topLeft()) window.move(place);
}

}  // namespace velmora
