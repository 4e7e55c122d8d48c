// SPDX-License-Identifier: GPL-3.0-or-later
#include "gui/ThreedFrame.h"

namespace velmora {

// A group box with a full frame, named for lookup by object name.
ThreedFrame::ThreedFrame(const QString& name, QWidget* parent) : QGroupBox(parent) {
    setObjectName(name);
    setFlat(false);
}

}  // namespace velmora
