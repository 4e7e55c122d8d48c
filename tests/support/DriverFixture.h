// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// A program folder, a work directory, settings, a scripted front end and a fixed date:
// everything an operation needs, in a temporary folder.

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>

#include "base/FaultInjector.h"
#include "app/DestinationChooser.h"
#include "app/Session.h"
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

    // How many operations of the kind a run makes, counted in a clean run on a copy of this
    // work directory with the destination staged afresh: tells a test where the last one is.
    std::uint64_t countOnACopy(FaultPoint point, const std::string& destination,
                               const std::function<void(DriverFixture&)>& run) const {
        DriverFixture copy(settings.language);
        std::filesystem::copy(work, copy.work,
                              std::filesystem::copy_options::recursive |
                                  std::filesystem::copy_options::overwrite_existing);
        if (!ConfirmDestination(copy.session, destination, false)) return 0;
        FaultInjector::disarm();
        run(copy);
        return FaultInjector::count(point);
    }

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
