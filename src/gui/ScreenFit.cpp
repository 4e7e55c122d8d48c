// SPDX-License-Identifier: GPL-3.0-or-later
#include "gui/ScreenFit.h"

#include <QEvent>
#include <QObject>
#include <QScreen>
#include <algorithm>
#include <optional>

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

namespace {

std::optional<QSize> KnownFrameExtra(const QWidget& window) {
    const QSize extra = window.frameGeometry().size() - window.geometry().size();
    if (extra.width() > 0 || extra.height() > 0) return extra;
    return std::nullopt;
}

constexpr QSize kGuessedFrame(2 * kGuessedBorder, kGuessedTitleBar + kGuessedBorder);

// What the frame adds to the client area. Until the window manager has framed the window,
// the frame of the window it belongs to (the same manager frames them alike), else a guess.
QSize FrameExtra(const QWidget& window, QSize guess = kGuessedFrame) {
    if (const auto extra = KnownFrameExtra(window)) return *extra;
    if (const QWidget* owner = window.parentWidget()) {
        if (const auto extra = KnownFrameExtra(*owner->window())) return *extra;
    }
    return guess;
}

// The frame to keep room for: a window not yet framed may be framed more amply than the
// window it belongs to (a resizable one gets a handle), though never beyond the guess.
QSize RoomForFrame(const QWidget& window) {
    if (const auto extra = KnownFrameExtra(window)) return *extra;
    return FrameExtra(window).expandedTo(kGuessedFrame);
}

}  // namespace

void KeepOnScreen(QWidget& window) {
    const QScreen* screen = window.screen();
    if (!screen) return;
    QRect frame = window.frameGeometry();
    frame.setSize(window.size() + FrameExtra(window));
    const QPoint place = PlaceInside(frame, screen->availableGeometry());
    if (place != frame.topLeft()) window.move(place);
}

QSize FitInside(QSize wanted, QSize extra, QRect available) {
    return wanted.boundedTo(available.size() - extra).expandedTo(QSize(1, 1));
}

void FitOnScreen(QWidget& window, QSize wanted) {
    const QScreen* screen = window.screen();
    if (!screen) {
        window.resize(wanted);
        return;
    }
    window.resize(FitInside(wanted, RoomForFrame(window), screen->availableGeometry()));
}

void CentreOn(QWidget& window, const QWidget& over) {
    // A main window without a frame has no window manager around it: nor will this one.
    const QSize extra = FrameExtra(window, QSize(0, 0));
    const QSize frame = window.size() + extra;
    const QRect base = over.frameGeometry();
    const QPoint wanted = base.center() - QPoint(frame.width() / 2, frame.height() / 2);
    const QSize room = extra.isNull() ? frame : window.size() + RoomForFrame(window);
    const QScreen* screen = over.screen();
    const QRect available = screen ? screen->availableGeometry() : QRect(wanted, room);
    window.move(PlaceInside(QRect(wanted, room), available));
}

namespace {

// Watches its window's moves and resizes; owned by the window, gone with it.
class ScreenHolder : public QObject {
public:
    explicit ScreenHolder(QWidget& window) : QObject(&window), window_(window) {
        window.installEventFilter(this);
    }

    bool eventFilter(QObject* watched, QEvent* event) override {
        const auto type = event->type();
        if (watched == &window_ && window_.isVisible() && !holding_ &&
            (type == QEvent::Move || type == QEvent::Resize || type == QEvent::Show)) {
            holding_ = true;  // the resize and the move below come back through here
            hold();
            holding_ = false;
        }
        return false;
    }

private:
    void hold() {
        const QScreen* screen = window_.screen();
        if (!screen) return;
        const QSize fitting =
            FitInside(window_.size(), RoomForFrame(window_), screen->availableGeometry());
        if (fitting != window_.size()) window_.resize(fitting);
        KeepOnScreen(window_);
    }

    QWidget& window_;
    bool holding_ = false;
};

}  // namespace

void HoldOnScreen(QWidget& window) { new ScreenHolder(window); }

}  // namespace velmora
