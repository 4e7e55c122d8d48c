// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// A program folder, a work directory, settings, a scripted front end and a fixed date:
// everything an operation needs, in a temporary folder. The requests are built from the
// settings as the window builds them from its controls.

#include <chrono>
#include <cstdint>
#include <deque>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/Clock.h"
#include "app/DestinationChooser.h"
#include "app/MergeRun.h"
#include "app/PurgeRun.h"
#include "app/Session.h"
#include "app/Settings.h"
#include "base/FaultInjector.h"
#include "support/PacketBuilder.h"
#include "support/BuildLanguages.h"
#include "support/ScriptedFrontEnd.h"
#include "support/TempDir.h"

namespace velmora::test {

class DriverFixture {
public:
    explicit DriverFixture(const std::string& language = "Inglese")
        : program(root / "program"), work(root / "work") {
        std::filesystem::create_directories(program);
        std::filesystem::create_directories(work);
        settings.setLanguage(language);
        settings.setWorkDirectory(work.string());
    }

    std::filesystem::path work2() const { return program / "work2"; }
    // The settings' language, with the build tree's catalogue of it.
    Language language() const { return BuildLanguage(settings.language); }

    // The destination archive as the settings name it; empty when none is chosen.
    std::filesystem::path destination() const;

    // The chosen file staged and, when accepted, made the destination in the settings.
    DestinationReport choose(const std::string& name, bool offerRename = true);

    // The selection of the window's source list: select() adds the named entries it lists;
    // a merge leaves selected what the window leaves selected.
    std::vector<std::string> selection;
    std::string listedFor = kNoDestination;  // the destination the list was last read for
    void select(const std::vector<std::string>& names);
    // The selection's count as the window shows it, "( n Sel.)".
    std::string label4() const;

    // A merge of the selected sources, in the list's order.
    MergeRequest mergeRequest() const;
    MergeReport merge();

    // A purge of the days typed into the dialog (the first of inputs; none: cancelled) with
    // the settings' Purge choices.
    std::deque<std::optional<std::string>> inputs;
    PurgeRequest purgeRequest(double keepDays) const;
    PurgeReport purge();

    // How many operations of the kind a run makes, counted in a clean run on a copy of this
    // work directory with the destination staged afresh: tells a test where the last one is.
    std::uint64_t countOnACopy(FaultPoint point, const std::string& destination,
                               const std::function<void(DriverFixture&)>& run) const {
        DriverFixture copy(settings.language);
        std::filesystem::copy(work, copy.work,
                              std::filesystem::copy_options::recursive |
                                  std::filesystem::copy_options::overwrite_existing);
        if (!copy.choose(destination, false).accepted) return 0;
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
};

}  // namespace velmora::test
