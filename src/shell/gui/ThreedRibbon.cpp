/*
 * A focusable button that toggles when clicked and shows only its picture.
 */
#include "shell/gui/ThreedRibbon.h"

#include <QIcon>

namespace velmora {

ThreedRibbon::ThreedRibbon(const QString& name, QWidget* parent) : QToolButton(parent) {
    setObjectName(name);
    setCheckable(true);
    setAutoRaise(false);
    setFocusPolicy(Qt::StrongFocus);
    setToolButtonStyle(Qt::ToolButtonIconOnly);
}

void ThreedRibbon::setPicture(const QPixmap& picture) {
    setIcon(QIcon(picture));
    // Without this the picture would be fitted to the style's default icon size.
    setIconSize(picture.size());
}

}  // namespace velmora
