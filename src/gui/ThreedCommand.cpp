// SPDX-License-Identifier: GPL-3.0-or-later
#include "gui/ThreedCommand.h"

#include <QKeyEvent>

namespace velmora {

// Sets up a tool button to act as a push button that can take the focus. The constructor turns the
// look into Qt's button style once, and Return or Enter go through click(), so they emit the same
// signal as the mouse.
ThreedCommand::ThreedCommand(const QString& name, Look look, QWidget* parent)
    : QToolButton(parent) {
    setObjectName(name);
    setFocusPolicy(Qt::StrongFocus);
    setAutoRaise(false);
    switch (look) {
        case Look::PictureOnly:
            setToolButtonStyle(Qt::ToolButtonIconOnly);
            break;
        case Look::PictureAndText:
            setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
            break;
        case Look::TextOnly:
            setToolButtonStyle(Qt::ToolButtonTextOnly);
            break;
    }
}

void ThreedCommand::keyPressEvent(QKeyEvent* event) {
    // Auto-repeat is left out so that a held key presses once.
    if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) &&
        !event->isAutoRepeat() && isEnabled()) {
        click();
        return;
    }
    QToolButton::keyPressEvent(event);
}

}  // namespace velmora
