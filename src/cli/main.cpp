// SPDX-License-Identifier: GPL-3.0-or-later
// velmora-cli: the Merge and the Purge of Velmora from the command line, a look inside a
// packet (info, check), and its mail for mail tools (export, search).

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <exception>
#include <iostream>
#include <string>
#include <vector>

#include "app/Translatable.h"
#include "cli/CliLanguage.h"
#include "cli/Commands.h"
#include "base/Interruption.h"
#include "version/Version.h"

namespace {

using velmora::CommandSpec;

const CommandSpec* const kCommands[] = {&velmora::kMergeSpec, &velmora::kPurgeSpec,
                                        &velmora::kInfoSpec, &velmora::kCheckSpec,
                                        &velmora::kExportSpec, &velmora::kSearchSpec};

const char* const kAbout =
    N_("velmora-cli works on Blue Wave mail packets (ZIP archives), like the Velmora window.");

const char* const kNotes[] = {
    N_("The report (status texts, the result, info and check output) goes to standard output, "
       "one line each; failures and refusals go to standard error, each naming its file. "
       "Nothing is coloured. A failed write to standard output is told on standard error; the "
       "exit status follows what happened to the packets: 3 when merge or purge rebuilt DEST, "
       "else 1. The tool works in a temporary folder of its own and never touches the window's "
       "settings or work areas."),
    N_("DEST is replaced only by a complete new archive; on any failure it stays as it was. One "
       "run at a time works on a packet: merge and purge wait (saying so) while another run "
       "holds DEST, and a source that another run holds is not merged. SIGINT, SIGTERM and "
       "SIGHUP stop a run at its next file step: DEST stays as it was, nothing is left behind, "
       "and the run ends by that signal (status 130, 143 or 129 in the shell), so that a script "
       "or loop running it stops too. A signal that comes once DEST is rebuilt is disregarded: "
       "the status is that of what was done."),
    N_("Every command exits with status 2 for a usage error. What a failure is owed to (the "
       "file, the member, the system's error) follows its message on standard error."),
};

std::string Usage(const velmora::Language& language) {
    std::string usage;
    for (const CommandSpec* command : kCommands)
        usage += velmora::CommandUsage(*command, language, usage.empty());
    const std::string indent(language.text(velmora::UsageLead()).size(), ' ');
    return usage + indent + "velmora-cli COMMAND --help\n" + indent +
           "velmora-cli --help | --version\n";
}

std::string Help(const velmora::Language& language) {
    std::string help = "velmora-cli " + std::string(velmora::kVersion) + "\n\n" +
                       Usage(language) + "\n" + velmora::Wrap(language.text(kAbout), 0, 0) + "\n";
    for (const CommandSpec* command : kCommands) {
        help += velmora::CommandSection(*command, language) + "\n";
    }
    for (const char* note : kNotes) help += velmora::Wrap(language.text(note), 0, 0);
    return help + "\n" + std::string(language.text(N_("Report bugs to: "))) +
           std::string(velmora::kBugReportAddress) + "\n" +
           std::string(language.text(N_("Velmora home page: "))) + "<" +
           std::string(velmora::kHomePage) + ">\n";
}

int UnknownCommand(const std::string& command) {
    const velmora::Language language = velmora::CliLanguage();
    std::cerr << "velmora-cli: "
              << velmora::Say(language, command.rfind('-', 0) == 0 ? N_("unknown option %s")
                                                                   : N_("unknown command %s"),
                              {command})
              << "\n"
              << Usage(language) << language.text(N_("Try 'velmora-cli --help' for more.\n"));
    return velmora::kExitUsage;
}

int Run(std::vector<std::string> args) {
    // "--" before the command only ends the options there are none of.
    if (!args.empty() && args.front() == "--") args.erase(args.begin());
    if (args.empty()) {
        std::cerr << Usage(velmora::CliLanguage());
        return velmora::kExitUsage;
    }
    const std::string command = args.front();
    args.erase(args.begin());
    if (command == "--help" || command == "-h" || command == "help") {
        // "help COMMAND" is "COMMAND --help".
        if (command == "help" && !args.empty()) {
            for (const CommandSpec* spec : kCommands) {
                if (spec->name == args.front()) {
                    std::cout << velmora::CommandHelp(*spec, velmora::CliLanguage());
                    return 0;
                }
            }
            return UnknownCommand(args.front());
        }
        std::cout << Help(velmora::CliLanguage());
        return 0;
    }
    if (command == "--version") {
        std::cout << "velmora-cli (Velmora) " << velmora::kVersion << '\n'
                  << velmora::kCopyrightAndLicence;
        return 0;
    }
    // Every step reports its failures as values; this only keeps anything that slipped
    // through from ending the program without a word.
    try {
        if (command == "merge") return velmora::MergeCommand(args);
        if (command == "purge") return velmora::PurgeCommand(args);
        if (command == "info") return velmora::InfoCommand(args);
        if (command == "check") return velmora::CheckCommand(args);
        if (command == "export") return velmora::ExportCommand(args);
        if (command == "search") return velmora::SearchCommand(args);
    } catch (const std::exception& e) {
        std::cerr << "velmora-cli: " << e.what() << "\n";
        return 1;
    }
    return UnknownCommand(command);
}

// A report that did not reach standard output (a full disk, a closed pipe) is a failure, told
// where it can still be read. The status of a run that failed already is kept.
int CheckStandardOutput(int status) {
    // 3: a packet was rebuilt, and the command has told whatever its report lost.
    if (status == velmora::kExitSomeRefused) return status;
    errno = 0;
    const bool flushed = std::fflush(stdout) == 0;
    const int error = errno;
    if (flushed && !std::ferror(stdout) && std::cout.good()) return status;
    std::cerr << "velmora-cli: " << velmora::CliLanguage().text(N_("cannot write to standard output"));
    if (!flushed && error != 0) std::cerr << ": " << std::strerror(error);
    std::cerr << "\n";
    return status == 0 ? 1 : status;
}

}  // namespace

int main(int argc, char** argv) {
    velmora::Interruption::InstallHandlers();
    const int status = CheckStandardOutput(Run(std::vector<std::string>(argv + 1, argv + argc)));
    // Every scratch file and lock has gone with the command: end as the signal would have,
    // unless the work was done (0, or 3: rebuilt with some sources refused). A signal that came
    // once the run had finished must not tell a wrapper to merge again.
    if (status != 0 && status != velmora::kExitSomeRefused) velmora::Interruption::RaiseAgain();
    return status;
}
