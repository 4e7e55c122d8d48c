// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/HeldSourcesRun.h"

#include <algorithm>
#include <chrono>
#include <vector>

#include "app/MergeRun.h"
#include "staging/HeldSources.h"

namespace fs = std::filesystem;

namespace velmora {
namespace {

// Merges held sources into their destination once more and lets the outcome decide about each. A
// source reported as already merged is released once it has been held long enough; one that had to
// be merged again is announced and renewed with the current time. The merge report is matched to
// the held list by position, so the request must name the sources in the list's order.
// HeldSourcesFor only reads the same store and changes nothing.
constexpr std::int64_t kSecondsPerDay = 24 * 60 * 60;
static_assert(kSecondsPerDay == 86400);

}  // namespace

HeldSettled SettleHeldSources(const HeldSettlement& settlement, FrontEnd& ui) {
    HeldSettled settled;
    if (settlement.heldFolder.empty() || settlement.destination.empty()) return settled;
    const HeldSources store(settlement.heldFolder, settlement.destination);
    const std::vector<HeldSources::Held> held = store.list();
    // With nothing held no merge is started, so the destination is left alone.
    if (held.empty()) return settled;

    MergeRequest request{settlement.programFolder,
                         settlement.language,
                         settlement.destination,
                         {}};
    request.heldOnly = true;
    for (const auto& source : held) request.sources.push_back(source.file.string());
    const MergeReport report = RunMerge(request, ui);
    // A stop on a held source of its own (one that cannot be read) does not stop the run that
    // asked; one on the destination (busy, open elsewhere, damaged, its rebuild) does.
    settled.stopped = report.outcome == MergeRunOutcome::Stopped &&
                      std::none_of(report.sources.begin(), report.sources.end(), [](const auto& s) {
                          return s.outcome == MergeSourceReport::Outcome::Refused;
                      });
    // Only a run that put its packet in place has shown anything.
    const bool landed = report.outcome == MergeRunOutcome::Rebuilt ||
                        report.outcome == MergeRunOutcome::RebuiltWithRefusals;
    const std::int64_t now = std::chrono::duration_cast<std::chrono::seconds>(
                                 std::chrono::system_clock::now().time_since_epoch())
                                 .count();
    // The second bound covers a report with fewer entries than the held list.
    for (std::size_t i = 0; i < held.size() && i < report.sources.size(); ++i) {
        const auto outcome = report.sources[i].outcome;
        // The limit is inclusive: with heldDays at 7, a source goes once 604800 seconds have
        // passed since heldSince.
        if (landed && outcome == MergeSourceReport::Outcome::AlreadyMerged &&
            now - held[i].heldSince >= settlement.heldDays * kSecondsPerDay) {
            // A release that fails falls through to the end of the loop, and the source counts as
            // kept.
            if (store.release(held[i])) {
                ++settled.released;
                continue;
            }
        } else if (landed && outcome == MergeSourceReport::Outcome::Merged) {
            ui.notice({Text::HeldSourceMergedAgainBefore, held[i].from.filename().string()});
            // The result is dropped on purpose: the source counts as merged again whether or not
            // the renewal worked.
            [[maybe_unused]] const Status renewed = store.renew(held[i], now);
            ++settled.mergedAgain;
            continue;
        }
        // Reached by sources still too young, by refused ones, and by all of them when the run put
        // no packet in place.
        ++settled.kept;
    }
    return settled;
}

std::vector<HeldSourceEntry> HeldSourcesFor(const fs::path& heldFolder,
                                            const fs::path& destination) {
    std::vector<HeldSourceEntry> entries;
    if (heldFolder.empty()) return entries;
    for (const auto& held : HeldSources(heldFolder, destination).list())
        entries.push_back({held.from, held.file, held.heldSince});
    return entries;
}

}  // namespace velmora
