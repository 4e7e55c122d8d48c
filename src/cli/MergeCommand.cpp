// SPDX-License-Identifier: GPL-3.0-or-later
#include <filesystem>
#include <iostream>

#include "app/Language.h"
#include "app/MergeRun.h"
#include "app/Texts.h"
#include "cli/CliFrontEnd.h"
#include "cli/CliSession.h"
#include "cli/Commands.h"

namespace velmora {

namespace fs = std::filesystem;

namespace {

const OptionSpec kMergeOptions[] = {
    {"delete-sources", 0, "",
     "Deletes the merged sources once DEST has been rebuilt (the window's final question "
     "answered Yes, which the report says); without it they are kept, and the report says "
     "so."},
    kQuietOption,
    kNoWaitOption,
    kLangOption,
};

}  // namespace

const CommandSpec kMergeSpec{
    "merge",
    "[--delete-sources] [--quiet] [--no-wait] [--lang NAME] DEST SOURCE...",
    "Merges each SOURCE packet, in the order given, into the DEST packet, area by area, and "
    "rebuilds DEST. The sources must bear DEST's packet name (the part of the file name before "
    "the first dot) inside.\n"
    "A SOURCE whose every message is in DEST already is passed over with a note and counts "
    "as merged. Once DEST is rebuilt, a stop signal no longer stops the run: it deletes and "
    "reports, and exits with the status of what it did.\n"
    "Exit status 0 when DEST was rebuilt with every SOURCE merged (a SOURCE named twice is "
    "merged once); 3 when DEST was rebuilt but one or more sources were refused, a merged "
    "source could not be deleted, or the report could not be written to standard output (the "
    "write failure on standard error); 1 when the merge stopped or changed nothing; 2 for a "
    "usage error.",
    kMergeOptions,
};

int MergeCommand(const std::vector<std::string>& args) {
    const ParsedCommandLine line = ParseCommandLine(kMergeSpec, args);
    if (const auto answered = AnswerUsageOrHelp(kMergeSpec, line)) return *answered;
    const bool deleteSources = line.has("delete-sources");
    const bool wait = !line.has("no-wait");
    const bool quiet = line.has("quiet");
    const std::string language =
        line.value("lang").value_or(std::string(LanguageFromEnvironment()));
    const std::vector<std::string>& operands = line.operands();
    if (operands.size() < 2) return UsageError(kMergeSpec, "needs DEST and at least one SOURCE");

    CliFrontEnd ui(std::cout, deleteSources ? CliFrontEnd::Answer::Yes : CliFrontEnd::Answer::No);
    ui.setWaitForPacket(wait);
    ui.setQuiet(quiet);
    ui.setLanguage(language);
    ui.setAnsweringOption("--delete-sources");
    CliSession cli(operands[0], language, ui, HollowTexts::Checked);
    ui.nameAs(cli.destination().filename().string(), operands[0]);
    if (!cli.stage()) return 1;
    const fs::path& dest = cli.destination();

    // Sources in the destination's folder are named as the list names them; others by path.
    std::vector<std::string> entries;
    for (std::size_t i = 1; i < operands.size(); ++i) {
        std::string reason;
        const auto resolved = ResolveUserPath(operands[i], reason);
        if (!resolved) {
            ui.showMessage(cli.session().text(Text::PathNotFollowed));
            ui.showDetail(operands[i] + ": " + reason);
            return 1;
        }
        const fs::path& source = *resolved;
        entries.push_back(source.parent_path() == dest.parent_path() ? source.filename().string()
                                                                     : source.string());
        ui.nameAs(entries.back(), operands[i]);
    }
    const MergeRequest request{
        cli.session().programFolder, language, dest, std::move(entries), cli.session().hollowTexts,
        cli.session().textsChecks,
                               cli.session().stateFolder};
    switch (RunMerge(request, ui).outcome) {
        case MergeRunOutcome::Rebuilt:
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
