// SPDX-License-Identifier: GPL-3.0-or-later
#include <filesystem>
#include <iostream>

#include "cli/CliFrontEnd.h"
#include "cli/Commands.h"
#include "cli/CliSession.h"
#include "app/Language.h"
#include "app/MergeRun.h"
#include "app/Texts.h"

namespace velmora {

namespace fs = std::filesystem;

int MergeCommand(const std::vector<std::string>& args) {
    bool deleteSources = false;
    bool wait = true;
    bool quiet = false;
    std::string language = std::string(kEnglishName);
    std::vector<std::string> operands;
    for (std::size_t i = 0; i < args.size(); ++i) {
        if (args[i] == "--delete-sources") {
            deleteSources = true;
        } else if (args[i] == "--no-wait") {
            wait = false;
        } else if (args[i] == "--quiet" || args[i] == "-q") {
            quiet = true;
        } else if (args[i] == "--lang" && i + 1 < args.size()) {
            language = args[++i];
        } else if (args[i].rfind("--", 0) == 0) {
            std::cerr << "velmora-cli: unknown option " << args[i] << "\n" << kUsage;
            return 2;
        } else {
            operands.push_back(args[i]);
        }
    }
    if (operands.size() < 2) {
        std::cerr << "velmora-cli merge: needs DEST and at least one SOURCE\n" << kUsage;
        return 2;
    }

    CliFrontEnd ui(std::cout, deleteSources ? CliFrontEnd::Answer::Yes : CliFrontEnd::Answer::No);
    ui.setWaitForPacket(wait);
    ui.setQuiet(quiet);
    ui.setLanguage(language);
    SystemClock clock;
    CliSession cli(operands[0], language, ui, clock);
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
    }
    ui.setSources(std::move(entries));
    switch (RunMerge(cli.session())) {
        case MergeRunOutcome::Rebuilt:
            return 0;
        case MergeRunOutcome::RebuiltWithRefusals:
            return kExitSomeRefused;
        case MergeRunOutcome::NothingMerged:
        case MergeRunOutcome::Stopped:
            break;
    }
    return 1;
}

}  // namespace velmora
