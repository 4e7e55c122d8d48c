// Velmora: the window.

#include <QApplication>
#include <QScreen>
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
