// SPDX-License-Identifier: GPL-3.0-or-later
#include "gui/SmokeProbe.h"

#include <QPointer>
#include <QTimer>
#include <cstdlib>
#include <iostream>

#include <QApplication>
#include <QMessageBox>
#include <string>

#include "gui/DPacket.h"
#include "gui/HelpWindow.h"
#include "gui/PurgeDialog.h"
#include "gui/ThreedCommand.h"
#include "gui/Velmora.h"
#include "gui/WDirectory.h"

namespace velmora {
namespace {

// Time the window manager is given to frame and place the windows.
constexpr int kSettleMs = 1000;

void Print(const char* what, const QWidget& window) {
    const QRect r = window.frameGeometry();
    std::cout << what << ": " << r.x() << ' ' << r.y() << ' ' << r.width() << ' ' << r.height()
              << std::endl;
}

void ProbeADetailedMessage(Velmora& window);
void ProbeTheAddDialog(Velmora& window);

// Each stage opens one window, waits kSettleMs, prints its frame, closes it and starts the next
// stage. The window is the context of the timers, so a pending one is dropped when the window is
// destroyed and the captured reference is not used after that.
void ProbeTheOtherDialogs(Velmora& window) {
    // WA_DeleteOnClose deletes the dialog once it is closed, even by hand; the QPointer then turns
    // null, which the timer tests before it prints.
    QPointer<DPacket> destination = new DPacket(window);
    destination->setAttribute(Qt::WA_DeleteOnClose);
    destination->open();
    QTimer::singleShot(kSettleMs, &window, [&window, destination] {
        if (destination) {
            Print("destination", *destination);
            destination->reject();
        }
        QPointer<PurgeDialog> purge = new PurgeDialog(&window, window.settings(), window.language(), "", "30");
        purge->setAttribute(Qt::WA_DeleteOnClose);
        purge->saveDropped().setChecked(true);  // Browse enabled
        purge->open();
        QTimer::singleShot(kSettleMs, &window, [&window, purge] {
            // A Purge dialog closed early ends the chain here, so the file dialog, details and add
            // dialog lines are not printed either.
            if (!purge) return;
            Print("purge", *purge);
            // Browse's file dialog runs in a loop of its own: looked at from within it.
            QTimer::singleShot(kSettleMs, &window, [] {
                if (QWidget* files = QApplication::activeModalWidget()) {
                    Print("file dialog", *files);
                    files->close();
                }
            });
            if (auto* browse = purge->findChild<ThreedCommand*>(QStringLiteral("Browse"))) {
                // The click returns only when the file dialog has closed, so the timer that closes
                // it has to be armed beforehand.
                browse->click();
            }
            // Tested again because the dialog may have been deleted while the file dialog's loop
            // ran.
            if (purge) purge->reject();
            ProbeADetailedMessage(window);
        });
    });
}

// notice() blocks in the message box's exec(), so the timers that work the box are armed first:
// the details open at about 500 ms, and the frame is printed and the box closed at about 1500 ms.
void ProbeADetailedMessage(Velmora& window) {
    // A refusal with its details open, as long as a damaged packet's can be.
    QTimer::singleShot(kSettleMs / 2, &window, [] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (!box) return;
        for (QAbstractButton* button : box->buttons()) {
            if (box->buttonRole(button) == QMessageBox::ActionRole) button->click();
        }
        // With the box as context, this timer is dropped if the box goes first. The wait also lets
        // the window's queued KeepOnScreen run after the details open.
        QTimer::singleShot(kSettleMs, box, [box] {
            Print("details", *box);
            box->close();
        });
    });
    std::string detail;
    for (int line = 1; line <= 60; ++line) {
        detail += "kestrove.fr1: fault " + std::to_string(line) + " of the packet's index\n";
    }
    window.notice(Notice{Text::NotAPacket, "kestrove.fr1", Status::Fail(detail)});
    ProbeTheAddDialog(window);
}

void ProbeTheAddDialog(Velmora& window) {
    // Add...'s file dialog, as the button opens it.
    QFileDialog* chooser = window.sourceChooser().release();
    // The dialog was released from its unique_ptr, so this attribute is what frees it.
    chooser->setAttribute(Qt::WA_DeleteOnClose);
    chooser->open();
    QPointer<QFileDialog> open(chooser);
    QTimer::singleShot(kSettleMs, &window, [open] {
        if (!open) return;
        Print("add dialog", *open);
        open->close();
    });
}

}  // namespace

void ArmSmokeDialogs(Velmora& window) {
    const char* delay = std::getenv("VELMORA_SMOKE_DIALOGS");
    if (!delay || !*delay) return;
    // Text that is not a number gives 0, so the windows open as soon as the event loop runs. With
    // 1500 they open after 1500 ms and are measured at about 2500 ms.
    QTimer::singleShot(std::atoi(delay), &window, [&window] {
        window.showHelp();
        QPointer<WDirectory> chooser = new WDirectory(window);
        chooser->setAttribute(Qt::WA_DeleteOnClose);
        chooser->open();
        QTimer::singleShot(kSettleMs, &window, [&window, chooser] {
            Print("main", window);
            // showHelp creates no help window when it finds no help file; the help lines are then
            // left out.
            if (HelpWindow* help = window.helpWindow()) {
                Print("help", *help);
                std::cout << "help title: " << help->windowTitle().toStdString() << std::endl;
                help->close();
            }
            if (chooser) {
                Print("chooser", *chooser);
                chooser->reject();
            }
            ProbeTheOtherDialogs(window);
        });
    });
}

}  // namespace velmora
