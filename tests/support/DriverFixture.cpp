// SPDX-License-Identifier: GPL-3.0-or-later
#include "support/DriverFixture.h"

#include <algorithm>

#include "app/ProgramFolder.h"
#include "app/SourceList.h"
#include "staging/PacketNames.h"

namespace velmora::test {

namespace fs = std::filesystem;

// Drives destination choice, merge and purge as a user at the window would, with settings,
// selection and listedFor as the state passed from one step to the next. choose comes first: it
// sets the destination and clears the selection. select then fills the selection from the work
// directory, and merge sends it off and keeps what is left. Each of these three operations gives
// ui the settings' language before it runs.
fs::path DriverFixture::destination() const {
    if (settings.destinationPacket == kNoDestination) return {};
    return fs::path(settings.workDirectory) / settings.destinationPacket;
}

DestinationReport DriverFixture::choose(const std::string& name, bool offerRename) {
    ui.language = language();
    const DestinationReport report = ConfirmDestination(
        {program, language(), settings.workDirectory, name, offerRename}, ui);
    // The name is taken from the report, not from the argument, since a rename may be offered. A
    // refusal leaves the old destination in place, but the selection is cleared all the same.
    if (report.accepted) settings.setDestinationPacket(report.name);
    listedFor = settings.destinationPacket;
    selection.clear();
    return report;
}

void DriverFixture::select(const std::vector<std::string>& names) {
    std::vector<std::string> selected;
    for (const auto& entry :
         ListSourcePackets(settings.workDirectory, SourcePatternForDestination(listedFor, true))) {
        const auto named = [&entry](const std::vector<std::string>& list) {
            return std::find(list.begin(), list.end(), entry) != list.end();
        };
        // Walking the listing keeps its order and drops names it does not hold: with A, B and C
        // listed and C selected, select({"A"}) gives A, C.
        if (named(names) || named(selection)) selected.push_back(entry);
    }
    selection = std::move(selected);
}

std::string DriverFixture::label4() const {
    return SelectionCountText(static_cast<int>(selection.size()));
}

MergeRequest DriverFixture::mergeRequest() const {
    MergeRequest request{program, language(), destination(), selection};
    request.heldFolder = ProgramFolder::HeldFolder(program);  // as the window holds them
    return request;
}

MergeReport DriverFixture::merge() {
    ui.language = language();
    MergeReport report = RunMerge(mergeRequest(), ui);
    std::vector<std::string> left;
    // The indexes refer to report.sources, so the entries are read from there; a second merge then
    // takes just these.
    for (const std::size_t i : SourcesLeftSelected(report)) left.push_back(report.sources[i].entry);
    selection = std::move(left);
    return report;
}

PurgeReport DriverFixture::purge() {
    std::optional<std::string> answer;
    // A purge uses up one input; an empty queue and a queued nullopt both count as no answer.
    if (!inputs.empty()) {
        answer = inputs.front();
        inputs.pop_front();
    }
    ui.language = language();
    PurgeReport report = RunPurge(purgeRequest(KeepDaysFromAnswer(answer)), ui);
    // Told as the front ends tell it.
    if (report.outcome == PurgeRunOutcome::Rebuilt) {
        ui.showResult(PurgeReportText(report, language()));
    }
    return report;
}

PurgeRequest DriverFixture::purgeRequest(double keepDays) const {
    PurgeRequest request{program,
                         language(),
                         destination(),
                         keepDays,
                         clock.today(),
                         settings.purge.keepMarked,
                         settings.purge.keepUnread,
                         std::nullopt};
    if (settings.purge.saveDropped) request.saveDroppedIn = settings.purgeArchive();
    request.heldFolder = ProgramFolder::HeldFolder(program);
    return request;
}

}  // namespace velmora::test
