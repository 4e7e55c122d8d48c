// SPDX-License-Identifier: GPL-3.0-or-later
#include "gui/SmokeProbe.h"

#include <QPointer>
#include <QTimer>
#include <cstdlib>
#include <iostream>

#include "gui/HelpWindow.h"
#include "gui/Velmora.h"
#include "gui/WDirectory.h"

namespace velmora {
namespace {

// Time the window manager is given to frame and place the windows.
constexpr int kSettleMs = 1000;

// Takes the frame's rectangle, not the client area's, so the position and size include the border
// and title bar.
void Print(const char* what, const QWidget& window) {
    const QRect r = window.frameGeometry();
    std::cout << what << ": " << r.x() << ' ' << r.y() << ' ' << r.width() << ' ' << r.height()
              << std::endl;
}

}  // namespace

// Does nothing while the variable is unset or empty. Text that is no number reads as 0 in atoi, so
// the dialogs then open as soon as the event loop runs.
void ArmSmokeDialogs(Velmora& window) {
    const char* delay = std::getenv("VELMORA_SMOKE_DIALOGS");
    if (!delay || !*delay) return;
    QTimer::singleShot(std::atoi(delay), &window, [&window] {
        window.showHelp();
        // The dialog deletes itself on closing. The QPointer then turns null, which the later step
        // tests before printing.
        QPointer<WDirectory> chooser = new WDirectory(window);
        chooser->setAttribute(Qt::WA_DeleteOnClose);
        chooser->open();
        // open() returns at once, unlike exec(), so this second timer can start while the chooser
        // shows.
        QTimer::singleShot(kSettleMs, &window, [&window, chooser] {
            Print("main", window);
            if (HelpWindow* help = window.helpWindow()) {
                Print("help", *help);
                std::cout << "help title: " << help->windowTitle().toStdString() << std::endl;
                help->close();
            }
            if (chooser) {
                Print("chooser", *chooser);
                chooser->reject();
            }
        });
    });
}

}  // namespace velmora
