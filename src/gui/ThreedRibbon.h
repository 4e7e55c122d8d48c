// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// A two-state button showing a picture: pressed or released. A click flips the state and
// reports the new one; the owner may then set it as it likes.

#include <QPixmap>
#include <QString>
#include <QToolButton>

namespace velmora {

class ThreedRibbon : public QToolButton {
    Q_OBJECT
public:
    ThreedRibbon(const QString& name, QWidget* parent);

    bool isPressed() const { return isChecked(); }
    void setPressed(bool pressed) { setChecked(pressed); }
    void setPicture(const QPixmap& picture);

protected:
    // Enter, like Space, presses the button that has the focus.
    void keyPressEvent(QKeyEvent* event) override;
    // Pressed, the button is framed in the highlight colour as well as sunken.
    void paintEvent(QPaintEvent* event) override;
};

}  // namespace velmora
