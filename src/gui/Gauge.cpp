// SPDX-License-Identifier: GPL-3.0-or-later
#include "gui/Gauge.h"

#include <QPainter>
#include <QStyleOptionFrame>
#include <algorithm>
#include <cmath>

namespace velmora {

// Draws a progress bar from two numbers, value_ and maximum_. Their setters ignore an unchanged
// number, and otherwise schedule a repaint and emit changed(). paintEvent() takes both the bar and
// the percentage from fraction(), so the two agree. The busy state affects only the pointer.
Gauge::Gauge(const QString& name, QWidget* parent) : QWidget(parent) {
    setObjectName(name);
}

void Gauge::setMaximum(int maximum) {
    if (maximum == maximum_) return;
    maximum_ = maximum;
    update();
    emit changed();
}

void Gauge::setValue(int value) {
    if (value == value_) return;
    value_ = value;
    update();
    emit changed();
}

void Gauge::setBusy(bool busy) {
    busy_ = busy;
    if (busy) {
        setCursor(Qt::WaitCursor);
    } else {
        unsetCursor();
    }
}

double Gauge::fraction() const {
    if (maximum_ < 1) return 0.0;
    // The cast avoids integer division: 30 of 40 gives 0.75, and 50 of 40 is held at 1. The test
    // above rules out division by zero.
    return std::clamp(static_cast<double>(value_) / maximum_, 0.0, 1.0);
}

void Gauge::paintEvent(QPaintEvent*) {
    QPainter p(this);
    const QRect outer = rect();
    p.fillRect(outer, palette().base());
    // Two pixels on each side are left for the frame, drawn last. A width of 104 leaves 100, of
    // which 0.75 fills 75.
    const QRect inner = outer.adjusted(2, 2, -2, -2);
    const int filled = static_cast<int>(std::lround(inner.width() * fraction()));
    p.fillRect(QRect(inner.left(), inner.top(), filled, inner.height()), palette().highlight());
    const QString percent = QString::number(std::lround(fraction() * 100)) + QLatin1Char('%');
    p.setPen(palette().text().color());
    p.drawText(outer, Qt::AlignCenter, percent);
    QStyleOptionFrame frame;
    frame.initFrom(this);
    frame.lineWidth = 2;
    frame.state |= QStyle::State_Sunken;
    style()->drawPrimitive(QStyle::PE_Frame, &frame, &p, this);
}

}  // namespace velmora
