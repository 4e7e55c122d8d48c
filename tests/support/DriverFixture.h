#pragma once
// A program folder, a work directory, settings, a scripted front end and a fixed date:
// everything an operation needs, in a temporary folder.

#include <chrono>
#include <filesystem>
#include <string>

#include "shell/Session.h"
#include "support/PacketBuilder.h"
#include "support/ScriptedFrontEnd.h"
#include "support/TempDir.h"

namespace velmora::test {

class DriverFixture {
public:
    explicit DriverFixture(const std::string& language = "Inglese")
        : program(root / "program"), work(root / "work"), ui(settings), session{program, settings, ui, clock} {
        std::filesystem::create_directories(program);
        std::filesystem::create_directories(work);
        settings.setLanguage(language);
        settings.setWorkDirectory(work.string());
        ui.setSourceFolder(work.string());
        ui.log.clear();
    }

    std::filesystem::path work2() const { return program / "work2"; }

    TempDir root;
    std::filesystem::path program;
    std::filesystem::path work;
    Settings settings;
    ScriptedFrontEnd ui;
    FixedClock clock{std::chrono::year_month_day{std::chrono::year{1996}, std::chrono::August,
                                                 std::chrono::day{15}}};
    Session session;
};

}  // namespace velmora::test
