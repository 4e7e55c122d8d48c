// Velmora: the window.

#include <QApplication>
#include <QTimer>
#include <cstdlib>
#include <cstring>
#include <iostream>

#include "shell/Clock.h"
#include "shell/ProgramFolder.h"
#include "shell/gui/ThreedCommand.h"
#include "shell/gui/Velmora.h"
#include "version/Version.h"

namespace {

// For the start-up check of the build: when VELMORA_SMOKE_EXIT_MS is set, the window prints
// its title and presses Exit that many milliseconds after it is shown.
void armSmokeExit(velmora::Velmora& window) {
    const char* delay = std::getenv("VELMORA_SMOKE_EXIT_MS");
    if (!delay || !*delay) return;
    QTimer::singleShot(std::atoi(delay), &window, [&window] {
        std::cout << "title: " << window.windowTitle().toStdString() << std::endl;
        if (auto* exit = window.findChild<velmora::ThreedCommand*>(QStringLiteral("SSCommand5"))) {
            exit->click();
        }
    });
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
    const velmora::SystemClock clock;
    velmora::Velmora window(velmora::ProgramFolder::Resolve(), clock);
    QObject::connect(&window, &velmora::Velmora::exitRequested, &app, &QCoreApplication::quit);
    window.show();
    armSmokeExit(window);
    return QApplication::exec();
}
