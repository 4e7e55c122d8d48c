// SPDX-License-Identifier: GPL-3.0-or-later
#include "gui/ThreedRibbon.h"

#include <QIcon>
#include <QKeyEvent>
#include <QPainter>
#include <QPen>

namespace velmora {

// Keeps the pressed state as Qt's checked state, so a mouse click and click() from the keyboard
// flip it alike. setPicture makes the normal and the disabled picture from one pixmap, and
// paintEvent adds a frame over the base class's drawing.
ThreedRibbon::ThreedRibbon(const QString& name, QWidget* parent) : QToolButton(parent) {
    setObjectName(name);
    setCheckable(true);
    setAutoRaise(false);
    setFocusPolicy(Qt::StrongFocus);
    setToolButtonStyle(Qt::ToolButtonIconOnly);
}

namespace {

constexpr double kDisabledOpacity = 0.4;
constexpr int kPressedFrameWidth = 2;
constexpr int kFocusGap = 2;  // between the pressed frame and the focus line

}  // namespace

void ThreedRibbon::setPicture(const QPixmap& picture) {
    // Disabled, the picture fades rather than turning grey, so that it stays recognisable.
    QPixmap faded(picture.size());
    // Set before painting: a picture of ratio 2 drawn on a pixmap of ratio 1 would come out at
    // half size.
    faded.setDevicePixelRatio(picture.devicePixelRatio());
    faded.fill(Qt::transparent);
    {
        QPainter p(&faded);
        p.setOpacity(kDisabledOpacity);
        p.drawPixmap(0, 0, picture);
    }
    QIcon icon(picture);
    icon.addPixmap(faded, QIcon::Disabled);
    setIcon(icon);
    // Icon sizes are logical: 56 pixels at ratio 2 give 28.
    setIconSize(picture.size() / picture.devicePixelRatio());
}

void ThreedRibbon::paintEvent(QPaintEvent* event) {
    QToolButton::paintEvent(event);
    QPainter p(this);
    if (isChecked()) {
        QPen pen(palette().color(isEnabled() ? QPalette::Active : QPalette::Disabled,
                                 QPalette::Highlight));
        pen.setWidth(kPressedFrameWidth);
        p.setPen(pen);
        const int inset = kPressedFrameWidth / 2 + 1;
        p.drawRect(rect().adjusted(inset, inset, -inset - 1, -inset - 1));
    }
    // The focus as a dotted line in the text's colour, inside the pressed frame: a flag that
    // is pressed and has the focus looks unlike one that is only pressed.
    if (hasFocus()) {
        QPen dotted(palette().color(QPalette::WindowText));
        dotted.setStyle(Qt::DotLine);
        p.setPen(dotted);
        const int inset = kPressedFrameWidth + kFocusGap;
        p.drawRect(rect().adjusted(inset, inset, -inset - 1, -inset - 1));
    }
}

void ThreedRibbon::keyPressEvent(QKeyEvent* event) {
    // A held key must not flip the state back and forth.
    if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) &&
        !event->isAutoRepeat() && isEnabled()) {
        click();
        return;
    }
    QToolButton::keyPressEvent(event);
}

}  // namespace velmora
