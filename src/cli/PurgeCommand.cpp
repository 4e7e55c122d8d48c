// SPDX-License-Identifier: GPL-3.0-or-later
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <iostream>
#include <memory>
#include <string_view>

#include "app/Clock.h"
#include "app/ExportRun.h"
#include "app/FailureText.h"
#include "app/Language.h"
#include "app/MailTexts.h"
#include "app/ProgramFolder.h"
#include "app/PurgeRun.h"
#include "app/Settings.h"
#include "app/Texts.h"
#include "app/Translatable.h"
#include "cli/CliLanguage.h"
#include "cli/CliFrontEnd.h"
#include "cli/CliSession.h"
#include "cli/CliTexts.h"
#include "cli/Commands.h"
#include "cli/DryRunReport.h"
#include "cli/RunReportOutput.h"
#include "cli/ScratchFolder.h"

namespace velmora {
namespace {

// Runs the purge command from its typed arguments to its exit status. PurgeCommand refuses faulty
// arguments before it makes a session, then goes one of two ways: DryRun, which lists what would
// be dropped, or a PurgeRequest handed to RunPurge. Both stage DEST first and both take today from
// the same clock. The report of a real run decides the rest: anything but a rebuilt DEST ends with
// 1, while a rebuilt one may go on to ExportDropped, which exports the archive named for the
// dropped mail.
std::optional<std::chrono::year_month_day> parseDate(const std::string& text) {
    int y = 0;
    unsigned m = 0, d = 0;
    char tail = 0;
    // The closing %c is there to go unfilled: "2024-03-05" fills three fields and passes,
    // "2024-03-05x" fills a fourth and is refused. The widths are upper limits, so "2024-3-5"
    // passes as well.
    if (std::sscanf(text.c_str(), "%4d-%2u-%2u%c", &y, &m, &d, &tail) != 3) return std::nullopt;
    const std::chrono::year_month_day date{std::chrono::year{y}, std::chrono::month{m},
                                           std::chrono::day{d}};
    // The scan checks the shape alone. "2024-02-30" gets this far with three numbers and is turned
    // away here, as no February has that day.
    if (!date.ok()) return std::nullopt;
    return date;
}

// The dry run: DEST staged and judged as the purge stages and judges it, then every message
// judged by the purge's own rule; nothing is written but the scratch folder.
int DryRun(CliSession& cli, CliFrontEnd& ui, const std::string& days, const Clock& clock, bool json,
           bool quiet, KeepOptions keep) {
    // Has to come before OpenStagedPreview, which opens the staged packet through the session's
    // folders.
    if (!cli.stage()) return 1;
    Session& s = cli.session();
    PurgePreview preview;
    const PurgeDestination checked =
        OpenStagedPreview(s.programFolder, cli.settings().destinationPacket, preview, s.stateFolder,
                          cli.destination());
    // A refusal has a sentence of its own and ends the run here; a failure that comes without one
    // is left to the common exit below. The technical detail goes to standard error, apart from
    // the message.
    if (checked.refusal) {
        ui.showMessage(s.text(*checked.refusal));
        if (!checked.failure.detail().empty()) {
            std::cerr << "velmora-cli purge: " << checked.failure.detail() << "\n";
        }
        return 1;
    }

    // Starts from the result of opening the preview, so that a preview that failed to open skips
    // the writers and leaves by the same way as a failed write.
    Status status = checked.failure;
    const DryRunRequest request{KeepDaysFromAnswer(days), clock.today(), quiet, s.language, keep};
    if (status) {
        status = json ? WriteDryRunJson(std::cout, preview, request)
                      : WriteDryRunText(std::cout, preview, request);
    }
    std::cout << std::flush;
    if (!status) {
        ui.showMessage(s.text(FailureText(status, Text::WriteFailed)));
        ui.showDetail(status.detail());
        return 1;
    }
    return 0;
}

// "mbox:DIR" or "maildir:DIR".
std::optional<ExportRequest> DroppedExport(const std::string& target) {
    ExportRequest request;
    // The first colon splits the text, so DIR may hold colons itself: "maildir:/a:b" gives the
    // kind "maildir" and the folder "/a:b".
    const auto colon = target.find(':');
    // For "mbox:" the colon is at 4 and the size is 5, so the folder would be empty; that is
    // refused just as a missing colon is.
    if (colon == std::string::npos || colon + 1 == target.size()) return std::nullopt;
    const std::string kind = target.substr(0, colon);
    // The kind is matched exactly: "Mbox:DIR" ends in nullopt, which the caller turns into a usage
    // error.
    if (kind == "mbox") {
        request.format = MailFormat::Mbox;
    } else if (kind == "maildir") {
        request.format = MailFormat::Maildir;
    } else {
        return std::nullopt;
    }
    request.destination = target.substr(colon + 1);
    return request;
}

// The archive of purged mail exported once DEST is rebuilt: 0 when it was, kExitSomeRefused
// when not (DEST was rebuilt all the same).
int ExportDropped(ExportRequest request, bool quiet, const Language& language) {
    // Must outlive RunExport, which is given a path inside it. Its destructor removes the folder
    // on every return below.
    ScratchFolder scratch;
    if (!scratch.ok()) {
        std::cerr << "velmora-cli: " << language.text(N_("cannot create a temporary folder")) << "\n";
        return kExitSomeRefused;
    }
    request.scratch = scratch.path() / "packet";
    // The year of the system clock, even when --today sets another date for counting ages.
    request.thisYear = static_cast<int>(SystemClock().today().year());
    const ExportReport report = RunExport(request);
    // This status is about the export as a whole; trouble with a single packet is told in the loop
    // below.
    if (!report.failure) {
        std::cerr << "velmora-cli purge: " << report.failure.detail() << "\n";
        return kExitSomeRefused;
    }
    for (const auto& p : report.packets) {
        if (p.reached && !p.status) {
            std::cerr << Tr(MailText::CannotExport, language) << p.path.string() << ".\n"
                      << "velmora-cli purge: " << p.status.detail() << "\n";
        }
    }
    // Quiet drops the counts only: the failures above have gone to standard error by then.
    if (!quiet) {
        for (const auto& m : report.mailboxes) {
            std::cout << MailboxCountText(m.name, m.written, m.alreadyThere, language) << "\n";
        }
    }
    return report.allExported() ? 0 : kExitSomeRefused;
}

}  // namespace

namespace {

// PurgeCommand looks the options up by these names as plain strings, so a name changed here must
// be changed in its has() and value() calls too. N_ marks the help texts for translation.
const OptionSpec kPurgeOptions[] = {
    {"yes", 0, "", N_("Answers the confirmation with yes.")},
    {"dry-run", 0, "",
     N_("Changes nothing and asks nothing: lists the messages the purge would drop (area, number, "
     "date as written, age, from, subject) and the counts per area, judged by the purge's own "
     "rule. Exit status 0 when listed, 1 when the purge would refuse DEST.")},
    {"json", 0, "",
     N_("With --dry-run: the same as one JSON document. Without: the result (kept, dropped, saved, "
     "saved before, where) as one JSON document with \"format_version\": 1, the status texts "
     "on standard error.")},
    kQuietOption,
    {"today", 0, "YYYY-MM-DD", N_("The date ages are counted to (default: today).")},
    kNoWaitOption,
    kLangOption,
    {"keep-marked", 0, "",
     N_("Keeps, whatever its age, every message the reader marked for saving, replying or "
     "printing.")},
    {"keep-unread", 0, "",
     N_("Keeps, whatever its age, every message the reader has not read (one the reader has no "
     "record of counts as unread and unmarked). With either keep option the dry run also tells "
     "per area how many stay for their age, for a mark, for being unread.")},
    {"save-dropped", 0, "ARCHIVE",
     N_("Merges the dropped messages into the packet ARCHIVE (created with DEST's header and the "
     "areas that received mail when missing), which must bear DEST's packet name and not be "
     "DEST by any name. ARCHIVE is written before DEST is replaced; when it cannot be, neither "
     "changes. A run killed in between is finished or undone by the next one saving there.")},
    {"export-dropped", 0, "mbox:DIR|maildir:DIR",
     N_("With --save-dropped: once DEST is rebuilt, exports ARCHIVE's mail into the mailboxes of "
     "DIR as velmora-cli export does (what is there already is not written again), so that the "
     "dropped messages can be read with mail tools.")},
};

// DAYS as typed on the command line: digits only, so that a sign or a fraction is refused
// rather than read as the window's input box reads it.
bool IsWholeNumber(const std::string& text) {
    // The test for emptiness is needed because all_of holds for an empty range. Comparing with '0'
    // and '9' keeps the answer independent of the locale: "007" passes, "+5" and "3.5" do not.
    return !text.empty() &&
           std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// Shared by the two places that refuse DAYS, so that "-5" gets the same sentence whether it was
// taken for an option or for an operand.
constexpr const char* kDaysRule = N_("DAYS must be a whole number, 0 or more, not %s");

}  // namespace

// Serves the parser, the help and the usage errors alike. The second form leaves out
// --save-dropped because PurgeCommand refuses it with --dry-run. The exit statuses told here are a
// promise to scripts and have to change together with the returns below.
const CommandSpec kPurgeSpec{
    "purge",
    "[--yes] [--quiet] [--today YYYY-MM-DD] [--no-wait] [--lang NAME] [--keep-marked] "
    "[--keep-unread] [--save-dropped ARCHIVE [--export-dropped mbox:DIR|maildir:DIR]] [--json] "
    "DEST DAYS\n"
    "--dry-run [--json] [--quiet] [--today YYYY-MM-DD] [--no-wait] [--keep-marked] "
    "[--keep-unread] DEST DAYS",
    N_("Drops from DEST every message DAYS days old or older and rebuilds DEST. DAYS is a whole "
    "number, 0 or more; 0 changes nothing, and says so. The confirmation is answered by --yes "
    "(the report says so), or asked on the terminal; without a terminal and without --yes it "
    "is refused.\n"
    "Exit status 0 when DEST was rebuilt; 3 when DEST was rebuilt but the report could not be "
    "written to standard output (the write failure on standard error) or, with "
    "--export-dropped, the dropped mail could not be exported (it is in ARCHIVE all the same); "
    "1 when the purge stopped or changed nothing; 2 for a usage error."),
    kPurgeOptions,
};

// The order matters: every usage error is returned before the session exists, so a mistyped
// command stages nothing. After that come the dry run, the answer for 0 days, the staging and the
// purge itself.
int PurgeCommand(const std::vector<std::string>& args) {
    const ParsedCommandLine line = ParseCommandLine(kPurgeSpec, args);
    if (!line.error().empty()) {
        // "-5" reads as an option to getopt and as a number of days to the user.
        for (const auto& arg : args) {
            // After "--" nothing is read as an option, so an argument there cannot be what the
            // parser stumbled over. A "-5" behind it arrives as an operand and is refused by
            // IsWholeNumber.
            if (arg == "--") break;
            if (arg.size() > 1 && arg[0] == '-' && arg[1] >= '0' && arg[1] <= '9') {
                return UsageError(kPurgeSpec, line.language(), kDaysRule, {arg});
            }
        }
    }
    // A value here is the exit status of a command line already dealt with; an empty result means
    // the purge goes on.
    if (const auto answered = AnswerUsageOrHelp(kPurgeSpec, line)) return *answered;
    const bool yes = line.has("yes");
    const bool wait = !line.has("no-wait");
    const bool dryRun = line.has("dry-run");
    const bool json = line.has("json");
    const bool quiet = line.has("quiet");
    const Language language =
        CliLanguage(line.value("lang"));
    std::optional<std::chrono::year_month_day> today;
    if (const auto date = line.value("today")) {
        today = parseDate(*date);
        if (!today) return UsageError(kPurgeSpec, line.language(), N_("--today takes a date YYYY-MM-DD, not %s"), {*date});
    }
    const std::vector<std::string>& operands = line.operands();
    if (operands.size() != 2) return UsageError(kPurgeSpec, line.language(), N_("needs DEST and DAYS"));
    if (!IsWholeNumber(operands[1])) {
        return UsageError(kPurgeSpec, line.language(), kDaysRule, {operands[1]});
    }
    PurgeChoices choices;
    choices.keepMarked = line.has("keep-marked");
    choices.keepUnread = line.has("keep-unread");
    std::optional<ExportRequest> exportDropped;
    if (const auto target = line.value("export-dropped")) {
        // Checked here so that an export request never exists without an archive to read; the
        // dereference of saveDroppedIn near the end relies on it.
        if (!line.has("save-dropped")) {
            return UsageError(kPurgeSpec, line.language(), N_("--export-dropped goes with --save-dropped"));
        }
        exportDropped = DroppedExport(*target);
        if (!exportDropped) {
            return UsageError(kPurgeSpec, line.language(),
                              N_("--export-dropped takes mbox:DIR or maildir:DIR, not %s"),
                              {*target});
        }
    }
    if (const auto archive = line.value("save-dropped")) {
        if (dryRun) return UsageError(kPurgeSpec, line.language(), N_("--save-dropped does not go with --dry-run"));
        choices.saveDropped = true;
        choices.archive = *archive;
    }

    // The result as JSON: standard output holds the document alone.
    const bool jsonResult = json && !dryRun;
    // With a JSON result the front end talks on standard error, leaving standard output to
    // WritePurgeJson. Without --yes the confirmation is asked on the terminal.
    CliFrontEnd ui(jsonResult ? std::cerr : std::cout,
                   yes ? CliFrontEnd::Answer::Yes : CliFrontEnd::Answer::AskTerminal);
    ui.setWaitForPacket(wait);
    // A dry run's output is its report alone.
    ui.setQuiet(quiet || dryRun);
    ui.setLanguage(language);
    ui.setAnsweringOption("--yes");
    // Behind the Clock interface the rest need not know whether the date was typed or is the real
    // one.
    std::unique_ptr<Clock> clock;
    if (today) {
        clock = std::make_unique<FixedClock>(*today);
    } else {
        clock = std::make_unique<SystemClock>();
    }
    CliSession cli(operands[0], language, ui);
    // Has to be set before the archive is asked for: purgeArchive() is read from these same
    // settings further down.
    cli.settings().purge = choices;
    // Taken before the test for 0 days, so a dry run with DAYS 0 still gives its report.
    if (dryRun) {
        return DryRun(cli, ui, operands[1], *clock, json, quiet,
                      KeepOptions{choices.keepMarked, choices.keepUnread});
    }
    if (KeepDaysFromAnswer(operands[1]) == 0) {
        // The purge would stop before touching DEST: say so, rather than end without a word.
        ui.showMessage(std::string(Tr(CliText::NothingToPurge, language)));
        return 1;
    }
    ui.nameAs(cli.destination().filename().string(), operands[0]);
    if (!cli.stage()) return 1;
    // The values are matched to the members by position. The two keep flags are both bool, so
    // swapping them would compile and keep the wrong messages.
    PurgeRequest request{cli.session().programFolder,
                         language,
                         cli.destination(),
                         KeepDaysFromAnswer(operands[1]),
                         clock->today(),
                         choices.keepMarked,
                         choices.keepUnread,
                         std::nullopt,
                         cli.session().stateFolder};
    // Filled only on request; otherwise the purge is given no archive to save into.
    if (choices.saveDropped) request.saveDroppedIn = cli.settings().purgeArchive();
    const ProgramPlaces places = ProgramFolder::Resolve();
    request.heldFolder = ProgramFolder::HeldFolder(places.state);
    // Comes from the settings file; no option of this command sets it.
    request.heldDays = Settings::ReadHeldDays(places.settings);
    ui.holdClosingStatus();
    const PurgeReport report = RunPurge(request, ui);
    // Written before the outcome is tested, so that a declined or stopped purge gives scripts a
    // document too.
    if (jsonResult) WritePurgeJson(std::cout, report, cli.destination());
    if (report.outcome != PurgeRunOutcome::Rebuilt) return 1;
    ui.showResult(PurgeReportText(report, language));
    if (exportDropped) {
        // The archive is the only packet exported, and only now that DEST is known to be rebuilt.
        // Whatever comes of the export, the rebuilt DEST stays; it changes only the status passed
        // on.
        exportDropped->packets = {*request.saveDroppedIn};
        const int exported = ExportDropped(*exportDropped, quiet, language);
        return ui.rebuiltStatus(exported);
    }
    return ui.rebuiltStatus(0);
}

}  // namespace velmora
