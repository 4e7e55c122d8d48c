// SPDX-License-Identifier: GPL-3.0-or-later
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <iostream>
#include <memory>
#include <string_view>

#include "app/FailureText.h"
#include "app/Language.h"
#include "app/PurgeRun.h"
#include "app/Settings.h"
#include "app/Texts.h"
#include "cli/CliFrontEnd.h"
#include "cli/CliSession.h"
#include "cli/Commands.h"
#include "cli/DryRunReport.h"
#include "purge/KeepDays.h"
#include "purge/PurgePreview.h"
#include "staging/PacketNames.h"
#include "staging/WorkAreas.h"

namespace velmora {
namespace {

// --- The purge's keep and save options, apart from the parser so that they move with it ---

constexpr std::string_view kKeepMarkedOption = "--keep-marked";
constexpr std::string_view kKeepUnreadOption = "--keep-unread";
constexpr std::string_view kSaveDroppedOption = "--save-dropped";  // takes ARCHIVE

enum class Taken { No, Yes, MissingValue };

// Takes args[i] when it is one of the three options (and ARCHIVE after --save-dropped),
// leaving i on the last argument taken.
Taken TakeKeepOption(const std::vector<std::string>& args, std::size_t& i, PurgeChoices& choices) {
    if (args[i] == kKeepMarkedOption) {
        choices.keepMarked = true;
    } else if (args[i] == kKeepUnreadOption) {
        choices.keepUnread = true;
    } else if (args[i] == kSaveDroppedOption) {
        if (i + 1 >= args.size()) return Taken::MissingValue;
        choices.saveDropped = true;
        choices.archive = args[++i];
    } else {
        return Taken::No;
    }
    return Taken::Yes;
}

// ---

std::optional<std::chrono::year_month_day> parseDate(const std::string& text) {
    int y = 0;
    unsigned m = 0, d = 0;
    char tail = 0;
    if (std::sscanf(text.c_str(), "%4d-%2u-%2u%c", &y, &m, &d, &tail) != 3) return std::nullopt;
    const std::chrono::year_month_day date{std::chrono::year{y}, std::chrono::month{m},
                                           std::chrono::day{d}};
    if (!date.ok()) return std::nullopt;
    return date;
}

// The dry run: DEST staged and judged as the purge stages and judges it, then every message
// judged by the purge's own rule; nothing is written but the scratch folder.
int DryRun(CliSession& cli, CliFrontEnd& ui, const std::string& days, bool json, bool quiet,
           KeepOptions keep) {
    if (!cli.stage()) return 1;
    Session& s = cli.session();
    const std::string packetId = PacketId(s.settings.destinationPacket);
    const WorkAreas areas(s.programFolder);
    const std::filesystem::path area = areas.destinationArea();
    if (const PurgeDestination checked = CheckPurgeDestination(areas, packetId); checked.refusal) {
        ui.showMessage(s.text(*checked.refusal));
        if (!checked.failure.detail().empty()) {
            std::cerr << "velmora-cli purge: " << checked.failure.detail() << "\n";
        }
        return 1;
    }

    PurgePreview preview;
    Status status = preview.open(area, packetId);
    const DryRunRequest request{LeadingNumber(days), s.clock.today(), quiet, s.settings.language,
                                keep};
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

}  // namespace

int PurgeCommand(const std::vector<std::string>& args) {
    bool yes = false;
    bool wait = true;
    bool dryRun = false;
    bool json = false;
    bool quiet = false;
    std::string language = std::string(kEnglishName);
    std::optional<std::chrono::year_month_day> today;
    std::vector<std::string> operands;
    PurgeChoices choices;
    for (std::size_t i = 0; i < args.size(); ++i) {
        if (const Taken taken = TakeKeepOption(args, i, choices); taken != Taken::No) {
            if (taken == Taken::MissingValue) {
                std::cerr << "velmora-cli purge: " << kSaveDroppedOption << " takes ARCHIVE\n"
                          << kUsage;
                return 2;
            }
        } else if (args[i] == "--yes") {
            yes = true;
        } else if (args[i] == "--no-wait") {
            wait = false;
        } else if (args[i] == "--dry-run") {
            dryRun = true;
        } else if (args[i] == "--json") {
            json = true;
        } else if (args[i] == "--quiet" || args[i] == "-q") {
            quiet = true;
        } else if (args[i] == "--lang" && i + 1 < args.size()) {
            language = args[++i];
        } else if (args[i] == "--today" && i + 1 < args.size()) {
            today = parseDate(args[++i]);
            if (!today) {
                std::cerr << "velmora-cli purge: --today takes a date YYYY-MM-DD\n" << kUsage;
                return 2;
            }
        } else if (args[i].rfind("--", 0) == 0 && args[i].size() > 2) {
            std::cerr << "velmora-cli: unknown option " << args[i] << "\n" << kUsage;
            return 2;
        } else {
            operands.push_back(args[i]);
        }
    }
    if (operands.size() != 2) {
        std::cerr << "velmora-cli purge: needs DEST and DAYS\n" << kUsage;
        return 2;
    }
    if (json && !dryRun) {
        std::cerr << "velmora-cli purge: --json goes with --dry-run\n" << kUsage;
        return 2;
    }

    CliFrontEnd ui(std::cout, yes ? CliFrontEnd::Answer::Yes : CliFrontEnd::Answer::AskTerminal,
                   operands[1]);
    ui.setWaitForPacket(wait);
    // A dry run's output is its report alone.
    ui.setQuiet(quiet || dryRun);
    ui.setLanguage(language);
    std::unique_ptr<Clock> clock;
    if (today) {
        clock = std::make_unique<FixedClock>(*today);
    } else {
        clock = std::make_unique<SystemClock>();
    }
    CliSession cli(operands[0], language, ui, *clock);
    cli.session().settings.purge = choices;
    if (dryRun) {
        return DryRun(cli, ui, operands[1], json, quiet,
                      KeepOptions{choices.keepMarked, choices.keepUnread});
    }
    if (!cli.stage()) return 1;
    return RunPurge(cli.session()) == PurgeRunOutcome::Rebuilt ? 0 : 1;
}

}  // namespace velmora
