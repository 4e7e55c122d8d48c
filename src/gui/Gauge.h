// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// A progress gauge: a bar filled to value out of maximum, with the percentage written on it.
// While busy it shows the hourglass pointer over itself.

#include <QWidget>

namespace velmora {

class Gauge : public QWidget {
    Q_OBJECT
public:
    Gauge(const QString& name, QWidget* parent);

    int maximum() const { return maximum_; }
    int value() const { return value_; }
    bool isBusy() const { return busy_; }

    // A maximum below 1 shows an empty bar. The value is shown within 0 and the maximum.
    void setMaximum(int maximum);
    void setValue(int value);
    void setBusy(bool busy);

    // The part of the bar that is filled, 0 to 1.
    double fraction() const;

signals:
    // The value or the maximum changed.
    void changed();

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    int maximum_ = 100;
    int value_ = 0;
    bool busy_ = false;
};

}  // namespace velmora
