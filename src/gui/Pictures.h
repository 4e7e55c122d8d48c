// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The pictures of the buttons and the window: taken from the desktop's icon theme when it
// has them, else drawn here. The two flags are always drawn here.

#include <QIcon>
#include <QPixmap>
#include <QSize>

namespace velmora {

enum class Picture { Help, WorkDirectory, Destination, Merge, Purge, Exit, Window };

class Pictures {
public:
    // The theme's icon for the picture, with the drawn one as fallback.
    static QIcon icon(Picture picture);
    // The picture as drawn by the program, whatever the theme holds.
    static QIcon drawn(Picture picture);
    // The theme's icon name for the picture.
    static const char* themeName(Picture picture);

    static QPixmap italianFlag(QSize size);
    static QPixmap englishFlag(QSize size);
};

}  // namespace velmora
