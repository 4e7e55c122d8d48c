// SPDX-License-Identifier: GPL-3.0-or-later
// Velmora: the window.

#include <QApplication>
#include <QMessageBox>
#include <QScreen>
#include <QTimer>
#include <cstdlib>
#include <cstring>
#include <iostream>

#include "app/Clock.h"
#include "app/Language.h"
#include "app/OldLayoutMove.h"
#include "app/PacketLock.h"
#include "app/ProgramFolder.h"
#include "app/Settings.h"
#include "app/Texts.h"
#include "base/Interruption.h"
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

// --help and --version are answered before Qt starts: no window system is needed for them.
enum class Asked { Window, Help, Version };

Asked WhatIsAsked(int argc, char** argv) {
    for (int i = 1; i < argc && std::strcmp(argv[i], "--") != 0; ++i) {
        if (std::strcmp(argv[i], "--help") == 0 || std::strcmp(argv[i], "-h") == 0) {
            return Asked::Help;
        }
        if (std::strcmp(argv[i], "--version") == 0) return Asked::Version;
    }
    return Asked::Window;
}

void PrintHelp() {
    const bool italian = velmora::IsItalian(velmora::LanguageFromEnvironment());
    const auto exe = velmora::ProgramFolder::ExecutableFolder();
    const bool portable = velmora::ProgramFolder::IsPortable(exe);
    const auto settings = portable ? exe : velmora::ProgramFolder::ConfigFolder();
    const auto state = portable ? exe : velmora::ProgramFolder::StateFolder();
    if (italian) {
        std::cout << "uso: velmora [--help | --version]\n\n"
                     "Velmora unisce i pacchetti di posta Blue Wave e ne elimina i messaggi\n"
                     "vecchi, in una finestra. Le stesse operazioni da riga di comando:\n"
                     "velmora-cli.\n\n"
                     "Impostazioni: "
                  << (settings / velmora::kSettingsFileName).string()
                  << "\nAree di lavoro: " << state.string()
                  << "\n\n  --help, -h   mostra questo aiuto\n"
                     "  --version    mostra la versione\n";
        return;
    }
    std::cout << "usage: velmora [--help | --version]\n\n"
                 "Velmora merges Blue Wave mail packets and purges old messages from them, in a\n"
                 "window. The same from the command line: velmora-cli.\n\n"
                 "Settings: "
              << (settings / velmora::kSettingsFileName).string()
              << "\nWork areas: " << state.string()
              << "\n\n  --help, -h   prints this help\n"
                 "  --version    prints the version\n";
}

// The exit status of --help and --version: 1, said on standard error, when standard output
// could not take them.
int Written() {
    if (std::cout.flush()) return 0;
    std::cerr << "velmora: cannot write to standard output\n";
    return 1;
}

// Settings and work areas left by an earlier version in its one data folder go to their new
// places, once; what cannot go is said, and stays where it was.
void MoveOldLayout(const velmora::ProgramPlaces& places) {
    const auto old = velmora::ProgramFolder::OldUserDataFolder();
    const auto moved = velmora::OldLayoutMove::Run(old, places);
    const bool italian = velmora::IsItalian(velmora::LanguageFromEnvironment());
    if (moved.busy) {
        std::cerr << "velmora: " << old.string()
                  << (italian ? ": in uso da un altro Velmora, sara' spostata a un prossimo avvio\n"
                              : ": in use by another Velmora, to be moved at a later start\n");
    }
    for (const auto& name : moved.kept) {
        std::cerr << "velmora: " << (old / name).string()
                  << (italian ? " resta dov'e': il nome e' gia' preso nella nuova posizione\n"
                              : " stays where it is: its name is taken in the new place\n");
    }
    for (const auto& failure : moved.failed) {
        std::cerr << "velmora: " << (italian ? "non spostato: " : "not moved: ")
                  << (old / failure).string() << '\n';
    }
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
    switch (WhatIsAsked(argc, argv)) {
        case Asked::Help:
            PrintHelp();
            return Written();
        case Asked::Version:
            std::cout << "velmora (Velmora) " << velmora::kVersion << '\n';
            return Written();
        case Asked::Window:
            break;
    }
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Velmora"));
    QApplication::setQuitOnLastWindowClosed(false);  // Exit is the way out
    const velmora::ProgramPlaces places = velmora::ProgramFolder::Resolve();
    const auto& programFolder = places.state;
    // One window per program folder: they would share its work areas and settings.
    const auto lock = velmora::TryLockProgramFolder(programFolder);
    if (!lock && lock.error() == velmora::RunLock::Outcome::Busy) {
        velmora::Settings settings;
        settings.load(places.settings, programFolder);
        const auto text = velmora::Tr(velmora::Text::ProgramFolderBusy, settings.language);
        std::cerr << "velmora: " << text << std::endl;
        QMessageBox::warning(nullptr, QStringLiteral("Velmora"),
                             QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())));
        return 1;
    }
    // Under the lock, so that two windows started at once do not move the same files.
    if (places.settings != velmora::ProgramFolder::ExecutableFolder()) MoveOldLayout(places);
    const velmora::SystemClock clock;
    velmora::Velmora window(places, clock);
    QObject::connect(&window, &velmora::Velmora::exitRequested, &app, &QCoreApplication::quit);
    window.show();
    armSmokeExit(window);
    velmora::ArmSmokeDialogs(window);
    watchForInterruption(window);
    return QApplication::exec();
}
