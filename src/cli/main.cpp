// velmora-cli: the Merge and the Purge of Velmora from the command line.

#include <iostream>
#include <string>
#include <vector>

#include "cli/Commands.h"

namespace velmora {

const char* const kUsage =
    "usage: velmora-cli merge [--delete-sources] [--lang NAME] DEST SOURCE...\n"
    "       velmora-cli purge [--yes] [--today YYYY-MM-DD] [--lang NAME] DEST DAYS\n"
    "       velmora-cli --help\n";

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
    "          --today sets the date ages are counted to (default: today).\n"
    "\n"
    "  --lang NAME   texts in Italian when NAME is Italiano (any case), else in English.\n"
    "\n"
    "Status texts and messages are printed on standard output, one line each. The tool works\n"
    "in a temporary folder of its own and never touches the window's settings or work areas.\n"
    "DEST is replaced only by a complete new archive; on any failure it stays as it was.\n"
    "\n"
    "Exit status: 0 when DEST was rebuilt; 1 when the operation stopped or changed nothing;\n"
    "2 for a usage error.\n";

}  // namespace

int main(int argc, char** argv) {
    std::vector<std::string> args(argv + 1, argv + argc);
    if (args.empty()) {
        std::cerr << velmora::kUsage;
        return 2;
    }
    const std::string command = args.front();
    args.erase(args.begin());
    if (command == "--help" || command == "-h" || command == "help") {
        std::cout << velmora::kUsage << "\n" << kHelp;
        return 0;
    }
    if (command == "merge") return velmora::MergeCommand(args);
    if (command == "purge") return velmora::PurgeCommand(args);
    std::cerr << "velmora-cli: unknown command " << command << "\n" << velmora::kUsage;
    return 2;
}
