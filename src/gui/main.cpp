// SPDX-License-Identifier: GPL-3.0-or-later
// Velmora: the window.

#include <QApplication>
#include <QMessageBox>
#include <QScreen>
#include <QTimer>
#include <cstdlib>
#include <cstring>
#include <iostream>
#include <span>
#include <string>

#include "app/Clock.h"
#include "app/Language.h"
#include "app/Languages.h"
#include "app/OldLayoutMove.h"
#include "app/PacketLock.h"
#include "app/ProgramFolder.h"
#include "app/Settings.h"
#include "app/Texts.h"
#include "app/Translatable.h"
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

// --help and --version are answered before Qt starts: no window system is needed for them,
// nor for telling that the command line is wrong.
enum class Asked { Window, Help, Version, Wrong };

// The options every Qt program takes (QGuiApplication and QApplication read them), those
// followed by a value apart. Anything else is no option of the window's.
constexpr const char* kQtOptionsWithValue[] = {
    "-platform", "-platformpluginpath", "-platformtheme", "-plugin", "-qwindowgeometry",
    "-qwindowicon", "-qwindowtitle", "-display", "-geometry", "-style", "-stylesheet",
    "-session", "-name", "-title", "-visual", "-fn", "-font", "-bg", "-background", "-fg",
    "-foreground", "-btn", "-button", "-ncols", "-cmap", "-im", "-inputstyle"};
constexpr const char* kQtOptions[] = {"-reverse", "-widgetcount", "-nograb", "-dograb", "-sync"};

bool IsOneOf(const char* argument, std::span<const char* const> options) {
    for (const char* option : options) {
        // Qt takes each with one dash or two, and a value after "=" as well.
        const char* oneDash = argument[0] == '-' && argument[1] == '-' ? argument + 1 : "";
        for (const char* given : {argument, oneDash}) {
            const std::size_t length = std::strlen(option);
            if (std::strncmp(given, option, length) == 0 &&
                (given[length] == '\0' || given[length] == '=')) {
                return true;
            }
        }
    }
    return false;
}

// What the command line asks; wrong holds the first argument that is no option of ours.
Asked WhatIsAsked(int argc, char** argv, std::string& wrong) {
    for (int i = 1; i < argc && std::strcmp(argv[i], "--") != 0; ++i) {
        const char* argument = argv[i];
        if (std::strcmp(argument, "--help") == 0 || std::strcmp(argument, "-h") == 0) {
            return Asked::Help;
        }
        if (std::strcmp(argument, "--version") == 0) return Asked::Version;
    }
    for (int i = 1; i < argc; ++i) {
        const char* argument = argv[i];
        if (std::strcmp(argument, "--") == 0) {
            // Whatever follows is an operand, and the window takes none.
            if (i + 1 == argc) break;
            wrong = argv[i + 1];
            return Asked::Wrong;
        }
        if (IsOneOf(argument, kQtOptionsWithValue)) {
            if (std::strchr(argument, '=') == nullptr) ++i;  // its value
            continue;
        }
        if (IsOneOf(argument, kQtOptions)) continue;
        wrong = argument;
        return Asked::Wrong;
    }
    return Asked::Window;
}

constexpr const char* kUsageLine = N_("usage: velmora [--help | --version]\n");

// The language of what the program says before its window opens: the locale's.
velmora::Language LocaleLanguage() {
    velmora::Languages languages(
        velmora::Languages::Folders(velmora::ProgramFolder::ExecutableFolder()));
    return languages.fromEnvironment();
}

// An unknown option or an operand: the usage on standard error, status 2, no window.
int WrongCommandLine(const std::string& wrong) {
    const velmora::Language language = LocaleLanguage();
    const bool option = !wrong.empty() && wrong[0] == '-';
    std::cerr << "velmora: "
              << language.text(option ? N_("unknown option ") : N_("unexpected operand "))
              << wrong << "\n"
              << language.text(kUsageLine) << language.text(N_("Try 'velmora --help' for more.\n"));
    return 2;
}

void PrintHelp() {
    const velmora::Language language = LocaleLanguage();
    const auto say = [&language](std::string_view english) { return language.text(english); };
    const auto exe = velmora::ProgramFolder::ExecutableFolder();
    const bool portable = velmora::ProgramFolder::IsPortable(exe);
    const auto settings = portable ? exe : velmora::ProgramFolder::ConfigFolder();
    const auto state = portable ? exe : velmora::ProgramFolder::StateFolder();
    std::cout << say(kUsageLine) << "\n"
              << say(N_("Velmora merges Blue Wave mail packets and purges old messages from them, "
                        "in a\nwindow. The same from the command line: velmora-cli.\n"))
              << "\n"
              << say(N_("Settings: ")) << (settings / velmora::kSettingsFileName).string() << "\n"
              << say(N_("Work areas: ")) << state.string() << "\n\n"
              << say(N_("  --help, -h   prints this help\n"
                        "  --version    prints the version\n"))
              << "\n"
              << say(N_("Report bugs to: ")) << velmora::kBugReportAddress << "\n"
              << say(N_("Velmora home page: ")) << "<" << velmora::kHomePage << ">\n";
}

// The exit status of --help and --version: 1, said on standard error, when standard output
// could not take them.
int Written() {
    if (std::cout.flush()) return 0;
    std::cerr << "velmora: " << LocaleLanguage().text(N_("cannot write to standard output"))
              << "\n";
    return 1;
}

// Settings and work areas left by an earlier version in its one data folder go to their new
// places, once; what cannot go is said, and stays where it was.
void MoveOldLayout(const velmora::ProgramPlaces& places) {
    const auto old = velmora::ProgramFolder::OldUserDataFolder();
    const auto moved = velmora::OldLayoutMove::Run(old, places);
    const velmora::Language language = LocaleLanguage();
    if (moved.busy) {
        std::cerr << "velmora: " << old.string()
                  << language.text(N_(": in use by another Velmora, to be moved at a later start"))
                  << "\n";
    }
    for (const auto& name : moved.kept) {
        std::cerr << "velmora: " << (old / name).string()
                  << language.text(N_(" stays where it is: its name is taken in the new place"))
                  << "\n";
    }
    for (const auto& failure : moved.failed) {
        std::cerr << "velmora: " << language.text(N_("not moved: ")) << (old / failure).string()
                  << '\n';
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
    std::string wrong;
    switch (WhatIsAsked(argc, argv, wrong)) {
        case Asked::Wrong:
            return WrongCommandLine(wrong);
        case Asked::Help:
            PrintHelp();
            return Written();
        case Asked::Version:
            std::cout << "velmora (Velmora) " << velmora::kVersion << '\n'
                      << velmora::kCopyrightAndLicence;
            return Written();
        case Asked::Window:
            break;
    }
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Velmora"));
    // The desktop entry's name, the AppStream id: how a Wayland compositor finds the icon.
    QGuiApplication::setDesktopFileName(QStringLiteral("org.velmora.Velmora"));
    QApplication::setQuitOnLastWindowClosed(false);  // Exit is the way out
    const velmora::ProgramPlaces places = velmora::ProgramFolder::Resolve();
    const auto& programFolder = places.state;
    // One window per program folder: they would share its work areas and settings.
    const auto lock = velmora::TryLockProgramFolder(programFolder);
    if (!lock && lock.error() == velmora::RunLock::Outcome::Busy) {
        velmora::Settings settings;
        settings.load(places.settings, programFolder);
        velmora::Languages languages(
            velmora::Languages::Folders(velmora::ProgramFolder::ExecutableFolder()));
        const auto text = velmora::Tr(velmora::Text::ProgramFolderBusy,
                                      languages.named(settings.language));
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
