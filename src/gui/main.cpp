// SPDX-License-Identifier: GPL-3.0-or-later
// Velmora: the window.

#include <QApplication>
#include <QMessageBox>
#include <QScreen>
#include <QTimer>
#include <cstdlib>
#include <cstring>
#include <iostream>

#include "packet/Interruption.h"
#include "app/Clock.h"
#include "app/ProgramFolder.h"
#include "app/Settings.h"
#include "app/Texts.h"
#include "staging/RunLock.h"
#include "gui/SmokeProbe.h"
#include "gui/ThreedCommand.h"
#include "gui/Velmora.h"
#include "version/Version.h"

namespace {

// For the start-up check of the build: when VELMORA_SMOKE_EXIT_MS is set, the window prints
// its title, where its frame lies on the screen's free area, and presses Exit that many
// milliseconds after it is shown.
void armSmokeExit(velmora::Velmora& window) {
    const char* delay = std::getenv("VELMORA_SMOKE_EXIT_MS");
    if (!delay || !*delay) return;
    QTimer::singleShot(std::atoi(delay), &window, [&window] {
        std::cout << "title: " << window.windowTitle().toStdString() << std::endl;
        const auto print = [](const char* what, QRect r) {
            std::cout << what << ": " << r.x() << ' ' << r.y() << ' ' << r.width() << ' '
                      << r.height() << std::endl;
        };
        print("frame", window.frameGeometry());
        if (const QScreen* screen = window.screen()) print("screen", screen->availableGeometry());
        // The README's pictures are taken this way.
        if (const char* shot = std::getenv("VELMORA_SMOKE_SHOT"); shot && *shot) {
            window.grab().save(QString::fromLocal8Bit(shot));
        }
        if (auto* exit = window.findChild<velmora::ThreedCommand*>(QStringLiteral("SSCommand5"))) {
            exit->click();
        }
    });
}

// How often the window looks whether SIGINT, SIGTERM or SIGHUP asked it to end.
constexpr int kInterruptionPollMs = 200;

// A stop signal fails the run in progress at its next file step (it leaves through its way
// out, the packet as it was); then any open dialog is closed and the window exits as by Exit.
void watchForInterruption(velmora::Velmora& window) {
    velmora::Interruption::InstallHandlers();
    auto* timer = new QTimer(&window);
    QObject::connect(timer, &QTimer::timeout, &window, [&window] {
        if (!velmora::Interruption::requested()) return;
        if (QWidget* dialog = QApplication::activeModalWidget()) {
            dialog->close();
            return;
        }
        if (!window.isBusy()) window.exitProgram();
    });
    timer->start(kInterruptionPollMs);
}

}  // namespace

int main(int argc, char** argv) {
    // Answered before any window system is needed.
    if (argc == 2 && std::strcmp(argv[1], "--version") == 0) {
        std::cout << "velmora (Velmora) " << velmora::kVersion << '\n';
        return 0;
    }
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Velmora"));
    QApplication::setQuitOnLastWindowClosed(false);  // Exit is the way out
    const auto programFolder = velmora::ProgramFolder::Resolve();
    // One window per program folder: they would share its work areas and settings.
    velmora::RunLock::Outcome locked = velmora::RunLock::Outcome::Failed;
    const auto lock = velmora::RunLock::Acquire(velmora::RunLock::ForProgramFolder(programFolder),
                                                velmora::RunLock::Wait::No, locked);
    if (locked == velmora::RunLock::Outcome::Busy) {
        velmora::Settings settings;
        settings.load(programFolder);
        const auto text = velmora::Tr(velmora::Text::ProgramFolderBusy, settings.language);
        std::cerr << "velmora: " << text << std::endl;
        QMessageBox::warning(nullptr, QStringLiteral("Velmora"),
                             QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())));
        return 1;
    }
    const velmora::SystemClock clock;
    velmora::Velmora window(programFolder, clock);
    QObject::connect(&window, &velmora::Velmora::exitRequested, &app, &QCoreApplication::quit);
    window.show();
    armSmokeExit(window);
    velmora::ArmSmokeDialogs(window);
    watchForInterruption(window);
    return QApplication::exec();
}
