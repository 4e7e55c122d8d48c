// SPDX-License-Identifier: GPL-3.0-or-later
#include <filesystem>
#include <iostream>

#include "app/Clock.h"
#include "app/ProgramFolder.h"
#include "app/Settings.h"
#include "app/Language.h"
#include "app/MergeRun.h"
#include "app/PacketsInOrder.h"
#include "app/Texts.h"
#include "app/Translatable.h"
#include "cli/CliLanguage.h"
#include "cli/CliFrontEnd.h"
#include "cli/CliSession.h"
#include "cli/Commands.h"
#include "cli/RunReportOutput.h"

namespace velmora {

namespace fs = std::filesystem;

namespace {

// Merges packets into a destination packet, or forecasts that with --dry-run. MergeCommand checks
// which options go together, sets up the front end and the session, builds the list of sources and
// passes a MergeRequest to RunMerge. The front end gives the run its answers and shows its
// messages, and has a say in the exit status after a rebuild. The session must be staged before
// its destination and settings are used.
const OptionSpec kMergeOptions[] = {
    {"delete-sources", 0, "",
     N_("Deletes the merged sources once DEST has been rebuilt (the window's final question "
     "answered Yes, which the report says); without it they are kept, and the report says "
     "so. They are held first, beside the program's state (info DEST lists them), and "
     "deleted for good by the next run on DEST (merge, purge, check) that finds their mail "
     "there; one whose mail has gone from DEST (a reader put it back as it was, a backup was "
     "restored) is merged again, and said so.")},
    {"dry-run", 0, "",
     N_("Changes nothing and asks nothing: merges in the scratch folder only and prints per "
     "SOURCE its outcome (merged, passed over, refused with why, given twice, not reached), "
     "the messages it adds and those left out as already in DEST, per area, and the messages "
     "DEST would hold. Exit status as the merge would end, but for a deletion that fails.")},
    {"json", 0, "",
     N_("The result (or, with --dry-run, the forecast) as one JSON document on standard output, "
     "with \"format_version\": 1; the status texts go to standard error.")},
    {"all", 0, "",
     N_("Merges, in place of SOURCE..., every packet of DEST's system in DEST's folder, in the "
     "order they were made (the newest message's date, then the file's time, then the name): "
     "not DEST, not the archive packet, not reply packets (.new, .rep), not files that are no "
     "packets.")},
    {"archive", 0, "ARCHIVE",
     N_("With --all: the purge's archive packet, never taken as a source (DEST's folder's "
     "archive/ holds it by default).")},
    kQuietOption,
    kNoWaitOption,
    kLangOption,
};

}  // namespace

// The line break in the synopsis parts the two forms, sources by name and --all. The exit statuses
// listed in the text must stay in step with the switch at the end of MergeCommand.
const CommandSpec kMergeSpec{
    "merge",
    "[--delete-sources] [--dry-run] [--json] [--quiet] [--no-wait] [--lang NAME] DEST "
    "SOURCE...\n"
    "--all [--archive ARCHIVE] [--delete-sources] [--dry-run] [--json] [--quiet] [--no-wait] "
    "[--lang NAME] DEST",
    N_("Merges each SOURCE packet, in the order given, into the DEST packet, area by area, and "
    "rebuilds DEST. The sources must bear DEST's packet name (the part of the file name before "
    "the first dot) inside.\n"
    "A message already in DEST (the same area, the same index record but where its text lies, "
    "the same text) is left out, its reader flags and marks added to DEST's copy; a SOURCE "
    "whose every message is in DEST already is passed over with a note and counts as merged. "
    "Once DEST is rebuilt, a stop signal no longer stops the run: it deletes and "
    "reports, and exits with the status of what it did.\n"
    "Exit status 0 when DEST was rebuilt with every SOURCE merged (a SOURCE named twice is "
    "merged once); 3 when DEST was rebuilt but one or more sources were refused, a merged "
    "source could not be deleted, or the report could not be written to standard output (the "
    "write failure on standard error); 1 when the merge stopped or changed nothing; 2 for a "
    "usage error."),
    kMergeOptions,
};

int MergeCommand(const std::vector<std::string>& args) {
    const ParsedCommandLine line = ParseCommandLine(kMergeSpec, args);
    if (const auto answered = AnswerUsageOrHelp(kMergeSpec, line)) return *answered;
    const bool deleteSources = line.has("delete-sources");
    const bool wait = !line.has("no-wait");
    const bool quiet = line.has("quiet");
    const bool dryRun = line.has("dry-run");
    const bool json = line.has("json");
    const bool all = line.has("all");
    const Language language =
        CliLanguage(line.value("lang"));
    const std::vector<std::string>& operands = line.operands();
    if (all) {
        // The sources are found in DEST's folder, so naming some as well would leave unclear which
        // list counts.
        if (operands.size() != 1) return UsageError(kMergeSpec, line.language(), N_("--all takes DEST alone"));
    } else if (line.value("archive")) {
        // Without --all the sources are those named, and there is no search of a folder from which
        // an archive would have to be kept out.
        return UsageError(kMergeSpec, line.language(), N_("--archive goes with --all"));
    } else if (operands.size() < 2) {
        return UsageError(kMergeSpec, line.language(), N_("needs DEST and at least one SOURCE"));
    }
    // A forecast changes nothing, so a request to delete contradicts it and is refused before
    // anything starts.
    if (dryRun && deleteSources) {
        return UsageError(kMergeSpec, line.language(), N_("--delete-sources does not go with --dry-run"));
    }

    // With --json standard output holds the document alone.
    CliFrontEnd ui(json ? std::cerr : std::cout,
                   deleteSources ? CliFrontEnd::Answer::Yes : CliFrontEnd::Answer::No);
    ui.setWaitForPacket(wait);
    // A plain dry run prints its table to standard output, where the front end writes too, so the
    // status texts are silenced. With --json they go to standard error and can stay.
    ui.setQuiet(quiet || (dryRun && !json));
    ui.setLanguage(language);
    // Names the option that decided the front end's answer: Yes when it was given, No otherwise.
    ui.setAnsweringOption("--delete-sources");
    CliSession cli(operands[0], language, ui);
    ui.nameAs(cli.destination().filename().string(), operands[0]);
    // No message is added here; the command just ends with the status for a merge that changed
    // nothing.
    if (!cli.stage()) return 1;
    const fs::path& dest = cli.destination();

    // Sources in the destination's folder are named as the list names them; others by path.
    std::vector<std::string> entries;
    // With --all there is only one operand, so the loop over the operands further down does
    // nothing and this branch alone fills the list. Without it the reverse holds.
    if (all) {
        std::vector<fs::path> archives;
        // A named archive takes the place of the one from the settings and is not added to it.
        if (const auto archive = line.value("archive")) {
            archives.push_back(*archive);
        } else {
            archives.push_back(cli.settings().purgeArchive());
        }
        for (auto& packet : PacketsInOrderMade(dest, archives, SystemClock().today())) {
            entries.push_back(std::move(packet.name));
        }
    }
    for (std::size_t i = 1; i < operands.size(); ++i) {
        std::string reason;
        // One path that cannot be followed ends the command before RunMerge is called, so the
        // sources before it are not merged either.
        const auto resolved = ResolveUserPath(operands[i], reason);
        if (!resolved) {
            ui.showMessage(cli.session().text(Text::PathNotFollowed));
            ui.showDetail(operands[i] + ": " + reason);
            return 1;
        }
        const fs::path& source = *resolved;
        // With DEST in /mail, /mail/b.zip becomes "b.zip" while /old/b.zip keeps its whole path.
        // Comparing the parent folders works on the resolved path, not on the operand as typed.
        entries.push_back(source.parent_path() == dest.parent_path() ? source.filename().string()
                                                                     : source.string());
        // Pairs the entry with what the user typed, as the two can differ once the path is
        // resolved. It has to follow the push_back, whose entry it reads.
        ui.nameAs(entries.back(), operands[i]);
    }
    // The list of entries is moved into the request and must not be used after this.
    MergeRequest request{cli.session().programFolder, language, dest, std::move(entries),
                         cli.session().stateFolder};
    request.dryRun = dryRun;
    // Held where the window holds them: the scratch program folder lasts only for this run.
    const ProgramPlaces places = ProgramFolder::Resolve();
    request.heldFolder = ProgramFolder::HeldFolder(places.state);
    // Read from the same places as the held folder, not from the session, so that the folder and
    // its number of days belong together.
    request.heldDays = Settings::ReadHeldDays(places.settings);
    const MergeReport report = RunMerge(request, ui);
    // --json is tested first, as it also covers a dry run: dryRun then tells WriteMergeJson which
    // of the two it is writing. A merge without either option writes no report here.
    if (json) {
        WriteMergeJson(std::cout, report, dest, dryRun, language);
    } else if (dryRun) {
        WriteMergeTable(std::cout, report, language);
    }
    // There is no default case, so a compiler that warns about unhandled enum values points here
    // when an outcome is added. The last two outcomes break out to the 1 below.
    switch (report.outcome) {
        case MergeRunOutcome::Rebuilt:
            // Once DEST has been rebuilt the status goes through the front end and is not returned
            // directly: by the help text a source that could not be deleted or a report that could
            // not be written turns 0 into 3.
            return ui.rebuiltStatus(0);
        case MergeRunOutcome::RebuiltWithRefusals:
            return ui.rebuiltStatus(kExitSomeRefused);
        case MergeRunOutcome::NothingMerged:
        case MergeRunOutcome::Stopped:
            break;
    }
    return 1;
}

}  // namespace velmora
