// SPDX-License-Identifier: GPL-3.0-or-later
// velmora-cli: the Merge and the Purge of Velmora from the command line, and a look inside a
// packet (info, check).

#include <exception>
#include <iostream>
#include <string>
#include <vector>

#include "cli/Commands.h"
#include "packet/Interruption.h"
#include "version/Version.h"

namespace velmora {

const char* const kUsage =
    "usage: velmora-cli merge [--delete-sources] [--quiet] [--no-wait] [--lang NAME] DEST\n"
    "                         SOURCE...\n"
    "       velmora-cli purge [--yes] [--quiet] [--today YYYY-MM-DD] [--no-wait] [--lang NAME]\n"
    "                         [--keep-marked] [--keep-unread] [--save-dropped ARCHIVE]\n"
    "                         DEST DAYS\n"
    "       velmora-cli purge --dry-run [--json] [--quiet] [--no-wait] [--today YYYY-MM-DD]\n"
    "                         [--keep-marked] [--keep-unread] DEST DAYS\n"
    "       velmora-cli info [--json] PACKET\n"
    "       velmora-cli check PACKET\n"
    "       velmora-cli --help | --version\n";

}  // namespace velmora

namespace {

const char* const kHelp =
    "velmora-cli works on Blue Wave mail packets (ZIP archives), like the Velmora window.\n"
    "\n"
    "  merge   Merges each SOURCE packet, in the order given, into the DEST packet, area by\n"
    "          area, and rebuilds DEST. The sources must bear DEST's packet name (the part of\n"
    "          the file name before the first dot) inside. --delete-sources deletes the\n"
    "          merged sources once DEST has been rebuilt (the window's final question\n"
    "          answered Yes); without it they are kept.\n"
    "  purge   Drops from DEST every message DAYS days old or older and rebuilds DEST. DAYS\n"
    "          is read as the window's input box reads it: its leading number (7.5 allowed);\n"
    "          0 or no number changes nothing. The confirmation is answered by --yes, or\n"
    "          asked on the terminal; without a terminal and without --yes it is refused.\n"
    "          --today sets the date ages are counted to (default: today). With\n"
    "          --dry-run nothing is changed and nothing asked: it lists the messages the\n"
    "          purge would drop (area, number, date as written, age, from, subject) and the\n"
    "          counts per area, judged by the purge's own rule; an age marked \"?\" is of a\n"
    "          date that cannot be read, counted as 0. --json gives the same as one JSON\n"
    "          document. Exit status 0 when listed, 1 when the purge would refuse DEST.\n"
    "          --keep-marked keeps, whatever its age, every message the reader marked for\n"
    "          saving, replying or printing; --keep-unread every message the reader has not\n"
    "          read (a message the reader has no record of counts as unread and unmarked);\n"
    "          with either, the dry run also tells per area how many stay for their age, for\n"
    "          a mark, for being unread. --save-dropped ARCHIVE merges the dropped messages\n"
    "          into the packet ARCHIVE (created, with DEST's header and the areas that\n"
    "          received mail, when missing), which must bear DEST's packet name; ARCHIVE is\n"
    "          written before DEST is replaced, and when it cannot be, neither changes.\n"
    "  info    Shows what PACKET holds, read from the archive in place: the packet id, the\n"
    "          login name, system name, host address (zone:net/node.point) and packet\n"
    "          version of its header; each area with its number, tag, title, message count\n"
    "          and personal count (from the message index), the total; the archive's\n"
    "          members with their sizes. Texts are shown in UTF-8. With --json, one JSON\n"
    "          document with the same and one entry per message (area, number, from, to,\n"
    "          subject, date, textLength). Exit status 0, or 1 when the packet cannot be\n"
    "          read (the reason on standard error).\n"
    "  check   Judges PACKET as merge and purge judge a packet before they write: its\n"
    "          .inf, .mix, .fti and .dat under the archive's own name (the part before the\n"
    "          first dot, any case), the record lengths its header declares, the .fti\n"
    "          against the counts of the .mix, every text inside the .dat, the length of the\n"
    "          .xti, the areas of the .mix in the order of the .inf, each area listed once,\n"
    "          no more personal messages than messages. Prints one line per fault,\n"
    "          \"KIND: detail\", KIND one of missing-member, unreadable-member, short-inf,\n"
    "          declared-length, partial-mix-record, short-fti, text-outside-dat,\n"
    "          odd-xti-length, mix-out-of-order, area-twice, personal-over-total; a fault\n"
    "          that merge and purge get past ends in \"(merge and purge go on)\". Prints\n"
    "          \"ok\" when the packet is sound. Exit status 0 when sound, 1 when not, when\n"
    "          PACKET is no readable archive, when it would unpack to far more than any\n"
    "          packet needs, or when it cannot be unpacked here (no space, say: the reason\n"
    "          on standard error).\n"
    "\n"
    "  --lang NAME   merge and purge texts in Italian when NAME is Italiano (any case), else\n"
    "                in English.\n"
    "  --quiet, -q   merge and purge print only the result: no status texts.\n"
    "  --no-wait     when another run (a window or velmora-cli) is working on DEST, merge and\n"
    "                purge give up at once with exit status 1 instead of waiting for it.\n"
    "\n"
    "The report (status texts, the result, info and check output) goes to standard output,\n"
    "one line each; failures and refusals go to standard error. Nothing is coloured. The tool\n"
    "works in a temporary folder of its own and never touches the window's settings or work\n"
    "areas.\n"
    "DEST is replaced only by a complete new archive; on any failure it stays as it was.\n"
    "One run at a time works on a packet: merge and purge wait (saying so) while another run\n"
    "holds DEST, and a source that another run holds is not merged. SIGINT, SIGTERM and\n"
    "SIGHUP stop a run at its next file step: DEST stays as it was and nothing is left behind.\n"
    "\n"
    "Exit status of merge: 0 when DEST was rebuilt with every SOURCE merged (a SOURCE named\n"
    "twice is merged once); 3 when DEST was rebuilt but one or more sources were refused;\n"
    "1 when the merge stopped or changed nothing. Of purge: 0 when DEST was rebuilt, 1 when\n"
    "it stopped or changed nothing. Every command: 2 for a usage error. What a failure is\n"
    "owed to (the file, the member, the system's error) follows its message on standard\n"
    "error.\n";

int Run(std::vector<std::string> args) {
    if (args.empty()) {
        std::cerr << velmora::kUsage;
        return 2;
    }
    const std::string command = args.front();
    args.erase(args.begin());
    if (command == "--help" || command == "-h" || command == "help") {
        std::cout << "velmora-cli " << velmora::kVersion << "\n\n"
                  << velmora::kUsage << "\n"
                  << kHelp;
        return 0;
    }
    if (command == "--version") {
        std::cout << "velmora-cli (Velmora) " << velmora::kVersion << '\n';
        return 0;
    }
    // Every step reports its failures as values; this only keeps anything that slipped
    // through from ending the program without a word.
    try {
        if (command == "merge") return velmora::MergeCommand(args);
        if (command == "purge") return velmora::PurgeCommand(args);
        if (command == "info") return velmora::InfoCommand(args);
        if (command == "check") return velmora::CheckCommand(args);
    } catch (const std::exception& e) {
        std::cerr << "velmora-cli: " << e.what() << "\n";
        return 1;
    }
    std::cerr << "velmora-cli: unknown command " << command << "\n" << velmora::kUsage;
    return 2;
}

}  // namespace

int main(int argc, char** argv) {
    velmora::Interruption::InstallHandlers();
    const int status = Run(std::vector<std::string>(argv + 1, argv + argc));
    // Every scratch file and lock has gone with the command: end as the signal would have.
    velmora::Interruption::RaiseAgain();
    return status;
}
